#include "mirvel/quote_mark.hpp"

#include <string_view>

namespace mirvel::quote_mark {
namespace {

constexpr std::string_view QUOTED_ALIGNMENT = "auto";

}  // namespace

void mark(ooxpack::documents::elements::paragraph_property::ParagraphProperty& property) {
  property.text_alignment = std::string(QUOTED_ALIGNMENT);
}

bool is_marked(
    const ooxpack::documents::elements::paragraph_property::ParagraphProperty& property) {
  return property.text_alignment && *property.text_alignment == QUOTED_ALIGNMENT;
}

}  // namespace mirvel::quote_mark
