#include "mirvel/writer/context.hpp"

#include <map>
#include <string_view>

#include "mirvel/unicode_text.hpp"

namespace mirvel::writer {

StyleMapping build_style_mapping(
    const std::vector<ooxpack::documents::elements::style::Style>& styles) {
  std::map<std::string, std::string_view> ids;
  for (const auto& style : styles) ids[unicode_text::lower_case(style.name())] = style.style_id;
  auto id_of = [&ids](std::string_view role) {
    const auto found = ids.find(std::string(role));
    return found == ids.end() ? std::string("Normal") : std::string(found->second);
  };
  StyleMapping mapping{id_of("quote"),
                       id_of("source code"),
                       id_of("source code language"),
                       id_of("metadata"),
                       id_of("list paragraph"),
                       id_of("verbatim char"),
                       id_of("hyperlink"),
                       id_of("footnote reference"),
                       id_of("inline math"),
                       id_of("display math"),
                       id_of("raw html"),
                       id_of("raw html char"),
                       {}};
  for (std::size_t level = 0; level < mapping.headings.size(); ++level) {
    mapping.headings[level] = id_of("heading " + std::to_string(level + 1));
  }
  return mapping;
}

}  // namespace mirvel::writer
