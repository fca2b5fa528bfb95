#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::font_table {

// The font table part: always the same three fonts.
struct FontTable {
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const FontTable&, const FontTable&) = default;
};

}  // namespace ooxpack::documents::font_table
