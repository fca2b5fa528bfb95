/*
 * Writes one entry of the font table, with name, charset and family escaped. The pitch word is
 * looked up by enumerator value, so FONT_PITCH_WORDS must follow the enumeration's order.
 */
#include "ooxpack/documents/elements/font.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::font {

xml_builder::XMLBuilder Font::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_font(escape::escape(name))
      .charset(escape::escape(charset))
      .family(escape::escape(family))
      .pitch(FONT_PITCH_WORDS[static_cast<std::size_t>(pitch)])
      .close();
}
std::string Font::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::font
