#pragma once

#include <string>

namespace ooxpack::documents::elements::tab {

// The tab character of a run.
struct Tab {
  std::string build() const;
  friend bool operator==(const Tab&, const Tab&) = default;
};

}  // namespace ooxpack::documents::elements::tab
