#include "mirvel/mather.hpp"

#include "velmora/error.hpp"

namespace mirvel::mather {

// Until the TeX parser is built every formula takes the writer's text fallback.
std::variant<std::string, TexError> tex_omml(std::string_view) {
  return TexError{"TeX to Office Math conversion is not built yet"};
}

// Until the Office Math reader is built a formula ends the conversion with a
// clear failure rather than vanishing from the document.
std::string omml_tex(std::string_view) {
  throw velmora::Failure("Error parsing XML: Office Math to TeX conversion is not built yet");
}

}  // namespace mirvel::mather
