#include "ooxpack/reader/paragraph.hpp"

#include <utility>

#include "ooxpack/reader/delete.hpp"
#include "ooxpack/reader/errors.hpp"
#include "ooxpack/reader/hyperlink.hpp"
#include "ooxpack/reader/insert.hpp"
#include "ooxpack/reader/math.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/paragraph_property.hpp"
#include "ooxpack/reader/run.hpp"
#include "ooxpack/reader/sdt.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::paragraph {

namespace {

namespace el = documents::elements;
using el::paragraph::Paragraph;
using xml_element::XMLElement;

// A bookmark attribute that must be there; its absence fails the read.
const std::string& required(const xml_reader::Attributes& attributes, std::string_view local) {
  const std::string* value = xml_reader::last_named(attributes, local);
  if (value == nullptr) errors::fail_xml();
  return *value;
}

// The formulas of a display block, each marked as displayed.
void read_display_math(Paragraph& p, xml_reader::EventReader& reader) {
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (!e.is_start(xml_reader::Namespace::Math, "oMath")) continue;
    el::math::Math formula = math::read(reader, e.attributes);
    formula.display = true;
    p.children.emplace_back(std::move(formula));
  }
}

void read_child(Paragraph& p, xml_reader::EventReader& reader, const xml_reader::Event& e) {
  if (e.is_start(xml_reader::Namespace::Math, "oMath")) {
    p.children.emplace_back(math::read(reader, e.attributes));
    return;
  }
  if (e.is_start(xml_reader::Namespace::Math, "oMathPara")) {
    read_display_math(p, reader);
    return;
  }
  switch (xml_element::from_name(e.name)) {
    case XMLElement::Run:
      p.children.emplace_back(run::read(reader, e.attributes));
      break;
    case XMLElement::ParagraphProperty:
      p.property = paragraph_property::read(reader, e.attributes);
      break;
    case XMLElement::Insert:
      for (auto& change : insert::read(reader, e.attributes))
        p.children.emplace_back(std::move(change));
      break;
    case XMLElement::Delete:
      p.children.emplace_back(delete_::read(reader, e.attributes));
      break;
    case XMLElement::BookmarkStart: {
      const std::string* id = xml_reader::last_named(e.attributes, "id");
      const std::string* name = xml_reader::last_named(e.attributes, "name");
      if (id == nullptr || name == nullptr) errors::fail_xml();
      p.children.emplace_back(el::bookmark_start::BookmarkStart{*name, number::parse_u64(*id)});
      break;
    }
    case XMLElement::BookmarkEnd:
      p.children.emplace_back(
          el::bookmark_end::BookmarkEnd{number::parse_u64(required(e.attributes, "id"))});
      break;
    case XMLElement::CommentRangeEnd:
      if (const std::string* id = xml_reader::first_value(e.attributes)) {
        p.children.emplace_back(el::comment_range_end::CommentRangeEnd{number::parse_u64(*id)});
      }
      break;
    case XMLElement::Hyperlink:
      p.children.emplace_back(hyperlink::read(reader, e.attributes));
      break;
    case XMLElement::StructuredDataTag:
      if (auto control = sdt::read_sdt(reader)) p.children.emplace_back(std::move(*control));
      break;
    default:
      break;
  }
}

}  // namespace

Paragraph read(xml_reader::EventReader& reader, const xml_reader::Attributes&,
               std::vector<Paragraph>& text_boxes) {
  Paragraph paragraph;
  auto* enclosing = std::exchange(reader.text_boxes, &text_boxes);
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind == xml_reader::EventKind::StartElement) read_child(paragraph, reader, e);
  }
  reader.text_boxes = enclosing;
  // Children are large; a body of many paragraphs should not keep the slack
  // of each one's growth.
  paragraph.children.shrink_to_fit();
  return paragraph;
}

void read_text_box(xml_reader::EventReader& reader) {
  std::vector<Paragraph>* sink = reader.text_boxes;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (!e.is_start("p")) continue;
    read_with_text_boxes(reader, e.attributes, [&](Paragraph p) {
      if (sink != nullptr) sink->push_back(std::move(p));
    });
  }
}

}  // namespace ooxpack::reader::paragraph
