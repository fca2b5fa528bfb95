#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::math {

// One formula: the inner Office Math markup of its `m:oMath`, written as it
// stands.
struct Math {
  std::string text;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Math&, const Math&) = default;
};

}  // namespace ooxpack::documents::elements::math
