#include "ooxpack/documents/history_id.hpp"

namespace ooxpack::documents::history_id {

std::atomic<std::uint64_t> HISTORY_ID{0};

std::uint64_t next_history_id() {
  return HISTORY_ID.fetch_add(1, std::memory_order_relaxed);
}

void append_change_start(xml_builder::Buffer& out, std::string_view tag, std::string_view author,
                         std::string_view date) {
  out.push_back('<');
  out.append(tag);
  xml_builder::append_number_attribute(out, "w:id", next_history_id());
  xml_builder::append_attribute(out, "w:author", author);
  xml_builder::append_attribute(out, "w:date", date);
  out.push_back('>');
}

}  // namespace ooxpack::documents::history_id
