/*
 * Turns a TeX formula into a paragraph child, either a Math element or a styled run of the TeX
 * source. The run is used when conversion is switched off or yields no usable element. Otherwise
 * the outer tags are stripped from the converted text and its content goes into the Math element.
 */
#include "mirvel/writer/math.hpp"

#include <string>
#include <utility>

#include "mirvel/mather.hpp"
#include "mirvel/telemetry/properties.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;

// Matched literally: a start tag with attributes is not found, and the formula falls back to its
// source.
constexpr std::string_view START_TAG = "<m:oMath>";
constexpr std::string_view END_TAG = "</m:oMath>";
constexpr std::string_view EMPTY_ELEMENT = "<m:oMath />";
constexpr std::string_view EMPTY_PAIR = "<m:oMath></m:oMath>";

el::paragraph::ParagraphChild tex_run(velmora::MathType type, std::string_view tex,
                                      const StyleMapping& styles) {
  const std::string& style =
      type == velmora::MathType::DisplayMath ? styles.display_math : styles.inline_math;
  return el::run::Run().add_text(unicode_text::trim(tex)).style(style);
}

// The content of the formula's "m:oMath" element, or nothing when the math
// writer's text lacks it.
std::optional<std::string> inner_math(std::string_view omml) {
  std::string text(unicode_text::trim(omml));
  // A self-closed element has no end tag to find, so it is first spelled out as a pair.
  for (std::size_t at = text.find(EMPTY_ELEMENT); at != std::string::npos;
       at = text.find(EMPTY_ELEMENT, at)) {
    text.replace(at, EMPTY_ELEMENT.size(), EMPTY_PAIR);
    at += EMPTY_PAIR.size();
  }
  const std::size_t start = text.find(START_TAG);
  const std::size_t end = text.rfind(END_TAG);
  // The last test keeps the unsigned length below from wrapping when the end tag comes before the
  // start tag's end.
  if (start == std::string::npos || end == std::string::npos || end < start + START_TAG.size()) {
    return std::nullopt;
  }
  return text.substr(start + START_TAG.size(), end - start - START_TAG.size());
}

}  // namespace

el::paragraph::ParagraphChild convert_math(velmora::MathType type, std::string_view tex,
                                           const ConvertContext& context) {
  if (!context.convert_math) return tex_run(type, tex, context.style_mapping);
  auto converted = mather::tex_omml(tex);
  const auto* omml = std::get_if<std::string>(&converted);
  std::optional<std::string> inner = omml ? inner_math(*omml) : std::nullopt;
  if (!inner) {
    telemetry::increment_analysis("e_math");
    return tex_run(type, tex, context.style_mapping);
  }
  // An empty formula is a success, not a failure: it gives an empty run instead of its source.
  if (unicode_text::trim(*inner).empty()) return el::run::Run();
  return el::math::Math{std::move(*inner)};
}

}  // namespace mirvel::writer
