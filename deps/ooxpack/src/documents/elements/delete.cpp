/*
 * Writes a tracked deletion around one run, appending straight to the buffer instead of going
 * through the builder. The revision id is requested at each write and is not kept in the object.
 */
#include "ooxpack/documents/elements/delete.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_ {

void Delete::write_into(xml_builder::Buffer& out) const {
  out.append("<w:del");
  xml_builder::append_number_attribute(out, "w:id", history_id::next_history_id());
  xml_builder::append_attribute(out, "w:author", author);
  xml_builder::append_attribute(out, "w:date", date);
  out.push_back('>');
  run.write_into(out);
  out.append("</w:del>");
}
std::string Delete::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::delete_
