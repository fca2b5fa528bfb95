#include "mirvel/mather.hpp"

#include "mirvel/mather/readers/omml.hpp"
#include "mirvel/mather/writers/tex.hpp"
#include "velmora/error.hpp"

namespace mirvel::mather {

// Until the TeX parser is built every formula takes the writer's text fallback.
std::variant<std::string, TexError> tex_omml(std::string_view) {
  return TexError{"TeX to Office Math conversion is not built yet"};
}

// A formula that cannot be read ends the conversion: there is no fallback
// that would keep it.
std::string omml_tex(std::string_view omml) {
  auto read = readers::omml::parse(omml);
  if (auto* error = std::get_if<readers::omml::ParseError>(&read)) throw velmora::Failure(error->message);
  return writers::tex::format(std::get<ast::Exps>(read));
}

}  // namespace mirvel::mather
