#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::font_table {

// The font table part: always the same three fonts.
struct FontTable {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const FontTable&, const FontTable&) = default;
};

}  // namespace ooxpack::documents::font_table
