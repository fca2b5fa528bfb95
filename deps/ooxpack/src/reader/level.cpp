#include "ooxpack/reader/level.hpp"

#include "ooxpack/reader/attributes/indent.hpp"
#include "ooxpack/reader/attributes/indent_level.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::level {

namespace {

using documents::elements::level::Level;
using xml_element::XMLElement;

void apply(Level& level, const xml_reader::Event& e) {
  if (e.name.local == "ind") {
    level.paragraph_property.indent = attributes::indent::read_indent(e.attributes);
    return;
  }
  const std::string* first = xml_reader::first_value(e.attributes);
  if (first == nullptr) return;
  switch (xml_element::from_str(e.name.local)) {
    case XMLElement::Start:
      level.start = number::parse_u64(*first);
      break;
    case XMLElement::NumberFormat:
      level.num_fmt = *first;
      break;
    case XMLElement::LevelText:
      level.lvl_text = *first;
      break;
    case XMLElement::LevelJustification:
      level.lvl_jc = *first;
      break;
    case XMLElement::ParagraphStyle:
      level.p_style = *first;
      break;
    default:
      break;
  }
}

}  // namespace

Level read(xml_reader::EventReader& reader, const xml_reader::Attributes& attributes) {
  Level level(attributes::indent_level::read_indent_level(attributes), 0, "decimal", "", "left");
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("lvl")) return level;
    if (e.kind == xml_reader::EventKind::StartElement) apply(level, e);
  }
}

}  // namespace ooxpack::reader::level
