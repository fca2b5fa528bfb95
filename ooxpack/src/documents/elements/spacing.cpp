#include "ooxpack/documents/elements/spacing.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::spacing {

// Both are always written, 0 when absent.
void Spacing::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:spacing w:before=")");
  xml_builder::append_decimal(out, before.value_or(0));
  out.append(R"(" w:after=")");
  xml_builder::append_decimal(out, after.value_or(0));
  out.append(R"(" />)");
}
std::string Spacing::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::spacing
