#include "ooxpack/documents/settings.hpp"

#include "ooxpack/documents/elements/default_tab_stop.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::settings {

// The zoom before the tab stop, as the schema orders them.
xml_builder::XMLBuilder Settings::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .declaration(true)
      .open_settings()
      .add_child(zoom)
      .add_child(elements::default_tab_stop::DefaultTabStop{default_tab_stop})
      .close();
}
std::string Settings::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::settings
