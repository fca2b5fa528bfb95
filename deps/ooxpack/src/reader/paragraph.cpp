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

// Adds a run to the paragraph; with `join`, to the run before it when both
// have one format, texts that meet joined into one: a paragraph of many runs
// of one format (as word processors split them) is then held as few.
void add_run(Paragraph& p, el::run::Run run, bool join) {
  auto* last =
      !join || p.children.empty() ? nullptr : std::get_if<el::run::Run>(&p.children.back());
  if (last == nullptr || !(last->run_property == run.run_property)) {
    p.children.emplace_back(std::move(run));
    return;
  }
  for (el::run::RunChild& child : run.children) {
    auto* text = std::get_if<el::text::Text>(&child);
    auto* last_text =
        last->children.empty() ? nullptr : std::get_if<el::text::Text>(&last->children.back());
    if (text != nullptr && last_text != nullptr) {
      last_text->text += text->text;
    } else {
      last->children.push_back(std::move(child));
    }
  }
}

void read_child(Paragraph& p, xml_reader::EventReader& reader, const xml_reader::Event& e) {
  if (e.is_start(xml_reader::Namespace::Math, "oMath")) {
    p.children.emplace_back(math::read(reader, e.attributes));
    return;
  }
  switch (xml_element::from_name(e.name)) {
    case XMLElement::Run:
      add_run(p, run::read(reader, e.attributes), reader.join_runs);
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
