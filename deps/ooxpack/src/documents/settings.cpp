#include "ooxpack/documents/settings.hpp"

#include "ooxpack/documents/elements/default_tab_stop.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::settings {

// The tab stop comes before the zoom.
std::string Settings::build() const {
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_settings()
      .add_child(elements::default_tab_stop::DefaultTabStop{default_tab_stop})
      .add_child(zoom)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::settings
