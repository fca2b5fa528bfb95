/*
 * Writes a run's font choices as attributes of a single element. The macro generates the chained
 * setters, each filling one optional field, and build_into turns the filled fields into
 * attributes.
 */
#include "ooxpack/documents/elements/run_fonts.hpp"

#include <array>
#include <vector>

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_fonts {

// For ascii this defines RunFonts::ascii, which stores a copy of the name in ascii_. The field
// must therefore exist with a trailing underscore.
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

xml_builder::XMLBuilder RunFonts::build_into(xml_builder::XMLBuilder b) const {
  // Pairs each attribute name with a pointer to its field; the order here is the order in the
  // output.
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
  // Owns the escaped text until the builder call is over. The array never reallocates, so
  // attributes that refer to these strings stay valid.
  std::array<std::string, 8> values;
  std::vector<xml_builder::Attribute> attributes;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    // An unset font leaves its attribute out, while one set to an empty string is still written.
    if (!*fields[k].second) continue;
    values[k] = escape::escape(**fields[k].second);
    attributes.push_back({fields[k].first, values[k]});
  }
  return std::move(b).open_run_fonts(attributes).close();
}
std::string RunFonts::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::run_fonts
