#include "ooxpack/documents/font_table.hpp"

#include <vector>

#include "ooxpack/documents/elements/font.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::font_table {

using elements::font::Font;
using elements::font::FontPitchType;

std::string FontTable::build() const {
  static const std::vector<Font> fonts = {
      {"Times New Roman", "00", "roman", FontPitchType::Variable},
      {"Symbol", "02", "roman", FontPitchType::Variable},
      {"Arial", "00", "swiss", FontPitchType::Variable},
  };
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_fonts()
      .add_children(fonts)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::font_table
