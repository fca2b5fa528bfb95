#include "ooxpack/documents/elements/delete.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_ {

void Delete::write_into(xml_builder::Buffer& out) const {
  history_id::append_change_start(out, "w:del", author, date);
  run.write_into(out);
  out.append("</w:del>");
}
std::string Delete::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::delete_
