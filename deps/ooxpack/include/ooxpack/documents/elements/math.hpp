#pragma once

#include <string>

namespace ooxpack::documents::elements::math {

// One formula: the inner Office Math markup of its `m:oMath`, written as it
// stands.
struct Math {
  std::string text;

  std::string build() const;
  friend bool operator==(const Math&, const Math&) = default;
};

}  // namespace ooxpack::documents::elements::math
