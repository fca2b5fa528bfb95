#include "ooxpack/documents/elements/math.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::math {

// A displayed formula's `m:oMath` goes on a line of its own inside the
// `m:oMathPara`, as the builder lays out nested markup.
void Math::write_into(xml_builder::Buffer& out) const {
  if (display) out.append("<m:oMathPara>\n  ");
  out.append("<m:oMath>");
  out.append(text);
  out.append("</m:oMath>");
  if (display) out.append("\n</m:oMathPara>");
}
std::string Math::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::math
