#include "ooxpack/documents/settings.hpp"

#include "ooxpack/documents/elements/default_tab_stop.hpp"
#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::settings {

// The zoom before the tab stop, as the schema orders them.
void Settings::write_into(xml_builder::Buffer& out) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Settings);
  xml_builder::append_part_child(out, zoom);
  xml_builder::append_part_child(out, elements::default_tab_stop::DefaultTabStop{default_tab_stop});
  xml_builder::end_part(out, content, PartRoot::Settings);
}
std::string Settings::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::settings
