#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::tab {

// The tab character of a run.
struct Tab {
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Tab&, const Tab&) = default;
};

}  // namespace ooxpack::documents::elements::tab
