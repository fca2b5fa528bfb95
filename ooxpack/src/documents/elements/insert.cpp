#include "ooxpack/documents/elements/insert.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::insert {

void Insert::write_into(xml_builder::Buffer& out) const {
  history_id::append_change_start(out, "w:ins", author, date);
  run.write_into(out);
  out.append("</w:ins>");
}
std::string Insert::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::insert
