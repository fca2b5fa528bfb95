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

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace ooxpack::documents::settings
