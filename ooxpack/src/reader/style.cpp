#include "ooxpack/reader/style.hpp"

#include "ooxpack/reader/attributes/indent.hpp"
#include "ooxpack/reader/attributes/shading.hpp"
#include "ooxpack/reader/attributes/spacing.hpp"
#include "ooxpack/reader/numbering_property.hpp"
#include "ooxpack/reader/run_property.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::style {

namespace {

using documents::elements::style::Style;
using types::style_type::StyleType;
using xml_element::XMLElement;

void apply(Style& s, xml_reader::EventReader& reader, const xml_reader::Event& e) {
  const std::string* first = xml_reader::first_value(e.attributes);
  auto& paragraph = s.paragraph_property;
  switch (xml_element::from_name(e.name)) {
    case XMLElement::RunProperty:
      s.run_property = run_property::read(reader, e.attributes);
      break;
    case XMLElement::Name:
      if (first) s = std::move(s).name(*first);
      break;
    case XMLElement::BasedOn:
      if (first) s = std::move(s).based_on(*first);
      break;
    case XMLElement::Next:
      if (first) s = std::move(s).next(*first);
      break;
    case XMLElement::Indent:
      paragraph.indent = attributes::indent::read_indent(e.attributes);
      break;
    case XMLElement::Justification:
      if (first) paragraph = std::move(paragraph).align(types::alignment_type::from_str(*first));
      break;
    case XMLElement::Spacing:
      paragraph.spacing = attributes::spacing::read_spacing(e.attributes);
      break;
    case XMLElement::Shading:
      paragraph.shading = attributes::shading::read_shading(e.attributes);
      break;
    case XMLElement::ContextualSpacing:
      paragraph.contextual_spacing = true;
      break;
    case XMLElement::NumberingProperty:
      paragraph.numbering_property = numbering_property::read(reader, e.attributes);
      break;
    default:
      break;
  }
}

}  // namespace

StyleType style_type_from_str(std::string_view text) {
  if (text == "paragraph") return StyleType::Paragraph;
  if (text == "character") return StyleType::Character;
  if (text == "numbering") return StyleType::Numbering;
  if (text == "table") return StyleType::Table;
  return StyleType::Unsupported;
}

Style read(xml_reader::EventReader& reader, const xml_reader::Attributes& attributes) {
  const std::string* type = xml_reader::last_named(attributes, "type");
  const std::string* id = xml_reader::last_named(attributes, "styleId");
  Style style(id ? *id : std::string(), type ? style_type_from_str(*type) : StyleType::Paragraph);
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind == xml_reader::EventKind::StartElement) apply(style, reader, e);
  }
  return style;
}

}  // namespace ooxpack::reader::style
