#include "ooxpack/reader/level.hpp"

#include "ooxpack/reader/attributes/indent.hpp"
#include "ooxpack/reader/attributes/indent_level.hpp"
#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::level {

namespace {

using documents::elements::level::Level;
using xml_element::XMLElement;

void apply(Level& level, const xml_reader::Event& e) {
  if (e.is_start("ind")) {
    level.paragraph_property.indent = attributes::indent::read_indent(e.attributes);
    return;
  }
  const std::string* first = xml_reader::first_value(e.attributes);
  if (first == nullptr) return;
  switch (xml_element::from_name(e.name)) {
    case XMLElement::Start:
      if (const auto value = lenient::u64(*first, {"start", "val"})) level.start = *value;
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
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind == xml_reader::EventKind::StartElement) apply(level, e);
  }
  return level;
}

}  // namespace ooxpack::reader::level
