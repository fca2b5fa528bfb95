#include "ooxpack/reader/paragraph.hpp"

#include <utility>

#include "ooxpack/reader/delete.hpp"
#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/field.hpp"
#include "ooxpack/reader/hyperlink.hpp"
#include "ooxpack/reader/insert.hpp"
#include "ooxpack/reader/lenient.hpp"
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
  if (value == nullptr) failure::fail_xml("a bookmark without its " + std::string(local));
  return *value;
}

// The id of a bookmark or comment range end (`what`, the element
// `element`). Text that is no integer, or an integer the model cannot hold,
// is left out (0, as the model has it when unset) with a
// warning: nothing the conversion reads depends on it, and a word processor
// opens the document.
std::uint64_t range_id(const std::string& text, std::string_view what, std::string_view element) {
  std::optional<std::uint64_t> id;
  try {
    id = number::parse_range_id(text);
  } catch (const failure::ReaderFailure&) {
    // No integer at all: left out as well.
    lenient::warn({element, "id"}, text, "not a number it can take", "absent");
    return 0;
  }
  if (id) return *id;
  failure::warn("The " + std::string(what) + " id " + text +
                " is negative or too large to keep; the id is left out");
  return 0;
}

// A field whose instruction is an attribute (w:fldSimple): a HYPERLINK field
// becomes a hyperlink around its runs; the runs of any other field are read
// as the paragraph's own.
bool read_simple_field(field::FieldRuns& out, xml_reader::EventReader& reader,
                       const xml_reader::Event& e) {
  const std::string* instruction = xml_reader::last_named(e.attributes, "instr");
  if (instruction == nullptr) return false;
  const auto target = field::hyperlink_of(*instruction);
  if (!target) return false;
  out.add_content(field::link_to(*target, hyperlink::read(reader, e.attributes).children));
  return true;
}

void read_child(Paragraph& p, field::FieldRuns& out, xml_reader::EventReader& reader,
                const xml_reader::Event& e, field::Marks& marks, bool handed_on) {
  if (e.is_start(xml_reader::Namespace::Math, "oMath")) {
    out.add_content(math::read(reader, e.attributes));
    return;
  }
  if (e.is_start(xml_reader::Namespace::Math, "oMathPara")) {
    math::read_display(reader,
                       [&](el::math::Math formula) { out.add_content(std::move(formula)); });
    return;
  }
  switch (xml_element::from_name(e.name)) {
    case XMLElement::Run:
      marks.clear();
      out.add_run(run::read_with_fields(reader, e.attributes, &marks), marks);
      break;
    case XMLElement::ParagraphProperty: {
      auto property = paragraph_property::read(reader, e.attributes);
      if (!handed_on) p.property = std::move(property);
      break;
    }
    case XMLElement::Insert:
      for (auto& change : insert::read(reader, e.attributes)) out.add_content(std::move(change));
      break;
    case XMLElement::Delete:
      p.children.emplace_back(delete_::read(reader, e.attributes));
      break;
    case XMLElement::BookmarkStart: {
      const std::string* id = xml_reader::last_named(e.attributes, "id");
      const std::string* name = xml_reader::last_named(e.attributes, "name");
      if (id == nullptr || name == nullptr) failure::fail_xml("a bookmark without its id or name");
      p.children.emplace_back(
          el::bookmark_start::BookmarkStart{*name, range_id(*id, "bookmark", "bookmarkStart")});
      break;
    }
    case XMLElement::BookmarkEnd:
      p.children.emplace_back(el::bookmark_end::BookmarkEnd{
          range_id(required(e.attributes, "id"), "bookmark end", "bookmarkEnd")});
      break;
    case XMLElement::CommentRangeEnd:
      if (const std::string* id = xml_reader::first_value(e.attributes)) {
        p.children.emplace_back(el::comment_range_end::CommentRangeEnd{
            range_id(*id, "comment range end", "commentRangeEnd")});
      }
      break;
    case XMLElement::Hyperlink:
      out.add_content(hyperlink::read(reader, e.attributes));
      break;
    case XMLElement::StructuredDataTag:
      if (auto control = sdt::read_sdt(reader)) out.add_content(std::move(*control));
      break;
    default:
      if (e.name.ns != xml_reader::Namespace::Word) break;
      // Moved text: its old place is read like a deletion, its new place
      // like an insertion, so that it appears once.
      if (e.name.local == "moveFrom") {
        p.children.emplace_back(delete_::read(reader, e.attributes));
      } else if (e.name.local == "moveTo") {
        for (auto& change : insert::read(reader, e.attributes)) out.add_content(std::move(change));
      } else if (e.name.local == "fldSimple") {
        read_simple_field(out, reader, e);
      }
      break;
  }
}

}  // namespace

Paragraph read(xml_reader::EventReader& reader, const xml_reader::Attributes&,
               std::vector<Paragraph>& text_boxes, const AddPiece* pieces) {
  Paragraph paragraph;
  auto* enclosing = std::exchange(reader.text_boxes, &text_boxes);
  field::FieldRuns out(paragraph.children, reader.join_runs);
  field::Marks marks;
  bool handed_on = false;
  // Checked again only once as many more children came, so that children
  // held back (an open hyperlink field) cost no rescan per child.
  std::size_t next_check = PIECE_CHILDREN;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    read_child(paragraph, out, reader, e, marks, handed_on);
    if (pieces == nullptr || paragraph.children.size() < next_check) continue;
    Paragraph piece;
    piece.property = paragraph.property;
    piece.children = out.take_settled();
    next_check = paragraph.children.size() + PIECE_CHILDREN;
    if (piece.children.empty()) continue;
    handed_on = true;
    (*pieces)(std::move(piece));
  }
  reader.text_boxes = enclosing;
  // Children are large; a body of many paragraphs should not keep the slack
  // of each one's growth.
  paragraph.children.shrink_to_fit();
  return paragraph;
}

bool starts_text_box(const xml_reader::Event& e) {
  return e.is_start("txbxContent") ||
         e.is_start(xml_reader::Namespace::WordExtensions, "txbxContent");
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
