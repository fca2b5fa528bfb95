#include "ooxpack/documents/elements/page_size.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_size {

void PageSize::write_into(xml_builder::Buffer& out) const {
  out.append("<w:pgSz");
  xml_builder::append_number_attribute(out, "w:w", w);
  xml_builder::append_number_attribute(out, "w:h", h);
  out.append(" />");
}
std::string PageSize::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::page_size
