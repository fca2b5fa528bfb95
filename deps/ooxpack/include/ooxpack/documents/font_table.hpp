#pragma once

#include <string>

namespace ooxpack::documents::font_table {

// The font table part: always the same three fonts.
struct FontTable {
  std::string build() const;
  friend bool operator==(const FontTable&, const FontTable&) = default;
};

}  // namespace ooxpack::documents::font_table
