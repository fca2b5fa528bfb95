#include "ooxpack/reader/run.hpp"

#include "ooxpack/reader/drawing.hpp"
#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/mc_fallback.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/pict.hpp"
#include "ooxpack/reader/run_property.hpp"
#include "ooxpack/reader/symbol_font.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::run {

namespace {

namespace el = documents::elements;
using el::run::Run;
using xml_element::XMLElement;
using xml_reader::EventKind;

// The length from which a text's slack is worth giving back.
constexpr std::size_t LONG_TEXT = std::size_t{1} << 16;

enum class TextMode { None, Text, DeleteText, SkipMark, Instruction };

el::br::BreakType break_type(const std::string* value) {
  using el::br::BreakType;
  if (value == nullptr || *value == "textWrapping") return BreakType::TextWrapping;
  if (*value == "page") return BreakType::Page;
  if (*value == "column") return BreakType::Column;
  return BreakType::Unsupported;
}

// The id of a note reference (the element `element`); an element without
// one fails the read, one whose id is no note id gives none, with a warning:
// the reference is left out.
std::optional<std::uint64_t> note_id(const xml_reader::Attributes& attributes,
                                     std::string_view element) {
  const std::string* id = xml_reader::first_named(attributes, "id");
  if (id == nullptr) failure::fail_xml("a note reference without its id");
  return lenient::u64(*id, {element, "id"});
}

bool custom_mark_follows(const xml_reader::Attributes& attributes) {
  const std::string* value = xml_reader::first_named(attributes, "customMarkFollows");
  return value && *value == "1";
}

std::optional<field::MarkKind> field_char(const xml_reader::Attributes& attributes) {
  const std::string* type = xml_reader::last_named(attributes, "fldCharType");
  if (type == nullptr) return std::nullopt;
  if (*type == "begin") return field::MarkKind::Begin;
  if (*type == "separate") return field::MarkKind::Separate;
  if (*type == "end") return field::MarkKind::End;
  return std::nullopt;
}

void add_instruction(field::Marks& marks, std::size_t at, std::string_view text) {
  if (marks.empty() || marks.back().kind != field::MarkKind::Instruction || marks.back().at != at) {
    marks.push_back({field::MarkKind::Instruction, at, {}});
  }
  marks.back().text += text;
}

// The WordprocessingML children of a run that the vocabulary leaves out:
// hyphens, symbols, embedded objects and the parts of complex fields.
void read_other(Run& run, TextMode& mode, xml_reader::EventReader& reader,
                const xml_reader::Event& e, field::Marks* marks) {
  if (e.name.ns != xml_reader::Namespace::Word) return;
  const std::string_view local = e.name.local;
  if (local == "noBreakHyphen") {
    run.children.emplace_back(el::text::Text{"\u2011"});
  } else if (local == "softHyphen") {
    run.children.emplace_back(el::text::Text{"\u00AD"});
  } else if (local == "sym") {
    // A symbol inserted from a font reads as the character it shows.
    const std::string* font = xml_reader::last_named(e.attributes, "font");
    const std::string* code = xml_reader::last_named(e.attributes, "char");
    if (code == nullptr) return;
    if (auto shown = symbol_font::character_of(font ? *font : std::string_view(), *code)) {
      run.children.emplace_back(el::text::Text{std::move(*shown)});
    }
  } else if (local == "object") {
    // An embedded object shows its preview picture, a VML image.
    run.children.emplace_back(pict::read_pict(reader));
  } else if (marks != nullptr && local == "fldChar") {
    if (const auto kind = field_char(e.attributes)) {
      marks->push_back({*kind, run.children.size(), {}});
    }
  } else if (marks != nullptr && local == "instrText") {
    mode = TextMode::Instruction;
  }
}

}  // namespace

Run read(xml_reader::EventReader& reader, const xml_reader::Attributes& attributes) {
  return read_with_fields(reader, attributes, nullptr);
}

Run read_with_fields(xml_reader::EventReader& reader, const xml_reader::Attributes&,
                     field::Marks* marks) {
  Run run;
  TextMode mode = TextMode::None;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    switch (e.kind) {
      case EventKind::StartElement:
        if (e.is_start(xml_reader::Namespace::MarkupCompatibility, "Fallback")) {
          mc_fallback::read(reader, e.attributes);
          break;
        }
        switch (xml_element::from_name(e.name)) {
          case XMLElement::RunProperty:
            run.run_property = run_property::read(reader, e.attributes);
            break;
          case XMLElement::Text:
            if (mode != TextMode::SkipMark) mode = TextMode::Text;
            break;
          case XMLElement::DeleteText:
            mode = TextMode::DeleteText;
            break;
          case XMLElement::Tab:
            run.children.emplace_back(el::tab::Tab{});
            break;
          case XMLElement::Break:
            run.children.emplace_back(
                el::br::Break{break_type(xml_reader::first_value(e.attributes))});
            break;
          case XMLElement::Drawing:
            for (auto& picture : drawing::read_all(reader, e.attributes)) {
              run.children.emplace_back(std::move(picture));
            }
            break;
          case XMLElement::Pict:
            run.children.emplace_back(pict::read_pict(reader));
            break;
          case XMLElement::FootnoteReference:
            if (const auto id = note_id(e.attributes, "footnoteReference")) {
              run.children.emplace_back(el::footnote_reference::FootnoteReference{*id});
            }
            if (custom_mark_follows(e.attributes)) mode = TextMode::SkipMark;
            break;
          case XMLElement::EndnoteReference:
            if (const auto id = note_id(e.attributes, "endnoteReference")) {
              run.children.emplace_back(el::endnote_reference::EndnoteReference{*id});
            }
            if (custom_mark_follows(e.attributes)) mode = TextMode::SkipMark;
            break;
          default:
            read_other(run, mode, reader, e, marks);
            break;
        }
        break;
      case EventKind::EndElement:
        if (e.is_end("t") || e.is_end("delText") || e.is_end("instrText")) mode = TextMode::None;
        break;
      case EventKind::Characters:
      case EventKind::Whitespace:
        if (mode == TextMode::Text) {
          // A long text, gathered as the parser hands it on in chunks, has
          // up to twice its room; the model keeps it for the whole
          // paragraph, so it gives the slack back.
          if (e.text.size() >= LONG_TEXT) e.text.shrink_to_fit();
          run.children.emplace_back(el::text::Text{std::move(e.text)});
        } else if (mode == TextMode::DeleteText) {
          run.children.emplace_back(el::delete_text::DeleteText{std::move(e.text)});
        } else if (mode == TextMode::Instruction) {
          add_instruction(*marks, run.children.size(), e.text);
        }
        break;
      default:
        break;
    }
  }
  return run;
}

}  // namespace ooxpack::reader::run
