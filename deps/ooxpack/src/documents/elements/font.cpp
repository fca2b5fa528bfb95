#include "ooxpack/documents/elements/font.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::font {

std::string Font::build() const {
  return xml_builder::XMLBuilder()
      .open_font(escape::escape(name))
      .charset(escape::escape(charset))
      .family(escape::escape(family))
      .pitch(FONT_PITCH_WORDS[static_cast<std::size_t>(pitch)])
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::font
