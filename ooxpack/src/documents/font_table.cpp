#include "ooxpack/documents/font_table.hpp"

#include <vector>

#include "ooxpack/documents/elements/font.hpp"
#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::font_table {

using elements::font::Font;
using elements::font::FontPitchType;

void FontTable::write_into(xml_builder::Buffer& out) const {
  static const std::vector<Font> fonts = {
      {"Times New Roman", "00", "roman", FontPitchType::Variable},
      {"Symbol", "02", "roman", FontPitchType::Variable},
      {"Arial", "00", "swiss", FontPitchType::Variable},
  };
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Fonts);
  for (const Font& font : fonts) xml_builder::append_part_child(out, font);
  xml_builder::end_part(out, content, PartRoot::Fonts);
}
std::string FontTable::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::font_table
