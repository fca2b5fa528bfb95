#include "ooxpack/documents/elements/run_fonts.hpp"

#include <array>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_fonts {

#define OOXPACK_FONT_SETTER(field)                    \
  RunFonts RunFonts::field(std::string_view font)&& { \
    field##_ = std::string(font);                     \
    return std::move(*this);                          \
  }
OOXPACK_FONT_SETTER(ascii_theme)
OOXPACK_FONT_SETTER(hansi_theme)
OOXPACK_FONT_SETTER(east_asia_theme)
OOXPACK_FONT_SETTER(cs_theme)
OOXPACK_FONT_SETTER(ascii)
OOXPACK_FONT_SETTER(hansi)
OOXPACK_FONT_SETTER(east_asia)
OOXPACK_FONT_SETTER(cs)
#undef OOXPACK_FONT_SETTER

void RunFonts::write_into(xml_builder::Buffer& out) const {
  const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 8> fields = {{
      {"w:asciiTheme", &ascii_theme_},
      {"w:hAnsiTheme", &hansi_theme_},
      {"w:eastAsiaTheme", &east_asia_theme_},
      {"w:cstheme", &cs_theme_},
      {"w:ascii", &ascii_},
      {"w:hAnsi", &hansi_},
      {"w:eastAsia", &east_asia_},
      {"w:cs", &cs_},
  }};
  out.append("<w:rFonts");
  for (const auto& [name, value] : fields) {
    if (*value) xml_builder::append_attribute(out, name, **value);
  }
  out.append(" />");
}
std::string RunFonts::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::run_fonts
