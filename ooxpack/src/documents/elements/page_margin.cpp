#include "ooxpack/documents/elements/page_margin.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_margin {

void PageMargin::write_into(xml_builder::Buffer& out) const {
  out.append("<w:pgMar");
  xml_builder::append_number_attribute(out, "w:top", top);
  xml_builder::append_number_attribute(out, "w:right", right);
  xml_builder::append_number_attribute(out, "w:bottom", bottom);
  xml_builder::append_number_attribute(out, "w:left", left);
  xml_builder::append_number_attribute(out, "w:header", header);
  xml_builder::append_number_attribute(out, "w:footer", footer);
  xml_builder::append_number_attribute(out, "w:gutter", gutter);
  out.append(" />");
}
std::string PageMargin::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::page_margin
