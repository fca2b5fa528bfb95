#include "ooxpack/documents/elements/level_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_elements {

using escape::escape;
using xml_builder::XMLBuilder;

std::string Start::build() const {
  return XMLBuilder().start(value).into_bytes();
}
std::string NumberFormat::build() const {
  return XMLBuilder().number_format(escape(value)).into_bytes();
}
std::string LevelText::build() const {
  return XMLBuilder().level_text(escape(value)).into_bytes();
}
std::string LevelJustification::build() const {
  return XMLBuilder().level_justification(escape(value)).into_bytes();
}

}  // namespace ooxpack::documents::elements::level_elements
