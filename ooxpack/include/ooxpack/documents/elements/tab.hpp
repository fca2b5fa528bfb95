#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::tab {

// The tab character of a run.
struct Tab {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Tab&, const Tab&) = default;
};

}  // namespace ooxpack::documents::elements::tab
