#include "ooxpack/documents/elements/shading.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::shading {

void Shading::write_into(xml_builder::Buffer& out) const {
  out.append("<w:shd");
  for (const auto& [name, value] :
       {std::pair{"w:val", &val}, std::pair{"w:color", &color}, std::pair{"w:fill", &fill}}) {
    if (*value) xml_builder::append_attribute(out, name, **value);
  }
  out.append(" />");
}
std::string Shading::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::shading
