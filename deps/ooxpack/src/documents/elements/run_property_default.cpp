#include "ooxpack/documents/elements/run_property_default.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_default {

std::string RunPropertyDefault::build() const {
  return xml_builder::XMLBuilder()
      .open_run_property_default()
      .add_child(run_property)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::run_property_default
