#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/documents/elements/zoom.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::settings {

// The settings part: default tab stop and zoom.
struct Settings {
  std::uint64_t default_tab_stop = 709;
  elements::zoom::Zoom zoom;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace ooxpack::documents::settings
