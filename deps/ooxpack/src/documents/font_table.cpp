/*
 * Writes a complete font table part that lists the same three fonts for each document, whatever
 * fonts its text uses.
 */
#include "ooxpack/documents/font_table.hpp"

#include <vector>

#include "ooxpack/documents/elements/font.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::font_table {

using elements::font::Font;
using elements::font::FontPitchType;

xml_builder::XMLBuilder FontTable::build_into(xml_builder::XMLBuilder b) const {
  // Built on the first call and shared by later ones; it is never changed, so concurrent calls can
  // read it together.
  static const std::vector<Font> fonts = {
      {"Times New Roman", "00", "roman", FontPitchType::Variable},
      {"Symbol", "02", "roman", FontPitchType::Variable},
      {"Arial", "00", "swiss", FontPitchType::Variable},
  };
  return std::move(b).declaration(true).open_fonts().add_children(fonts).close();
}
std::string FontTable::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::font_table
