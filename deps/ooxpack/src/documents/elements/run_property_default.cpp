/*
 * Wraps the default run properties in their own element, adding run_property as its child whether
 * or not any formatting is set in it.
 */
#include "ooxpack/documents/elements/run_property_default.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_default {

xml_builder::XMLBuilder RunPropertyDefault::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).open_run_property_default().add_child(run_property).close();
}
std::string RunPropertyDefault::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::run_property_default
