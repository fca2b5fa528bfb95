// The shared parts of the readers: failure texts, number parsing, the
// attribute readers, the vocabularies and the pull reader's events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ooxpack/reader/attributes/border.hpp"
#include "ooxpack/reader/attributes/indent.hpp"
#include "ooxpack/reader/attributes/indent_level.hpp"
#include "ooxpack/reader/attributes/shading.hpp"
#include "ooxpack/reader/attributes/spacing.hpp"
#include "ooxpack/reader/attributes/width.hpp"
#include "ooxpack/reader/errors.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/xml_element.hpp"
#include "ooxpack/reader/xml_reader.hpp"
#include "ooxpack/types/alignment_type.hpp"
#include "reader_failures.hpp"

namespace {

using namespace ooxpack::reader;
using reader_support::failure_text;
using xml_reader::Attributes;

TEST(ReaderErrors, TextFormsNameTheKindAndItsFailureOrPlace) {
  using namespace errors;
  using Kind = ReaderError::Kind;
  const auto xml = [](std::string part, std::uint64_t line, std::uint64_t column,
                      std::string reason) {
    ReaderError error(Kind::XMLReadError, std::move(reason));
    error.part = std::move(part);
    error.line = line;
    error.column = column;
    return error;
  };
  const std::vector<std::pair<ReaderError, std::string>> cases = {
      {ReaderError(Kind::ZipError, "Not a zip archive"), "ZipError(Not a zip archive)"},
      {num_error(IntErrorKind::InvalidDigit), "NumError(ParseIntError { kind: InvalidDigit })"},
      {num_error(IntErrorKind::Empty), "NumError(ParseIntError { kind: Empty })"},
      {num_error(IntErrorKind::PosOverflow), "NumError(ParseIntError { kind: PosOverflow })"},
      {num_error(IntErrorKind::NegOverflow), "NumError(ParseIntError { kind: NegOverflow })"},
      {num_error(IntErrorKind::Zero), "NumError(ParseIntError { kind: Zero })"},
      {num_float_error(FloatErrorKind::Invalid),
       "NumFloatError(ParseFloatError { kind: Invalid })"},
      {num_float_error(FloatErrorKind::Empty), "NumFloatError(ParseFloatError { kind: Empty })"},
      {ReaderError(Kind::TypeError, "bad"), "TypeError(bad)"},
      {ReaderError(Kind::XMLReadError), "XMLReadError"},
      {xml("word/document.xml", 3, 5, "mismatched tag"),
       "XMLReadError (word/document.xml, line 3, column 5: mismatched tag)"},
      {xml("", 1, 30, "no element found"), "XMLReadError (line 1, column 30: no element found)"},
      {xml("word/styles.xml", 0, 0, "a bookmark without its id"),
       "XMLReadError (word/styles.xml: a bookmark without its id)"},
      {xml("", 0, 0, "a bookmark without its id"), "XMLReadError (a bookmark without its id)"},
      {xml("_rels/.rels", 0, 0, ""), "XMLReadError (_rels/.rels)"},
      {xml("word/document.xml", 2, 1, ""), "XMLReadError (word/document.xml, line 2, column 1)"},
      {ReaderError(Kind::DocumentNotFoundError), "DocumentNotFoundError"},
      {ReaderError(Kind::DocumentRelsNotFoundError), "DocumentRelsNotFoundError"},
      {ReaderError(Kind::DocumentStylesNotFoundError), "DocumentStylesNotFoundError"},
      {ReaderError(Kind::DocumentNumberingsNotFoundError), "DocumentNumberingsNotFoundError"},
      {ReaderError(Kind::Unknown), "Unknown"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(debug_text(error), text);
}

TEST(ReaderNumbers, IntegersFollowTheirRulesAndFailWithTheirKind) {
  struct Case {
    std::string text;
    std::string u64;  // result of parse_u64
    std::string i32;  // result of parse_i32
  };
  const std::string invalid = "NumError(ParseIntError { kind: InvalidDigit })";
  const std::vector<Case> cases = {
      {"720", "720", "720"},
      {"+720", "720", "720"},
      {"-1", invalid, "-1"},
      {"", "NumError(ParseIntError { kind: Empty })", "NumError(ParseIntError { kind: Empty })"},
      {"+", invalid, invalid},
      {"-", invalid, invalid},
      {"720.5", invalid, invalid},
      {" 7", invalid, invalid},
      {"7a", invalid, invalid},
      {"18446744073709551615", "18446744073709551615",
       "NumError(ParseIntError { kind: PosOverflow })"},
      {"18446744073709551616", "NumError(ParseIntError { kind: PosOverflow })",
       "NumError(ParseIntError { kind: PosOverflow })"},
      {"-2147483648", invalid, "-2147483648"},
      {"-2147483649", invalid, "NumError(ParseIntError { kind: NegOverflow })"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string u64, i32;
    const std::string u_fail =
        failure_text([&] { u64 = std::to_string(number::parse_u64(c.text)); });
    const std::string i_fail =
        failure_text([&] { i32 = std::to_string(number::parse_i32(c.text)); });
    EXPECT_EQ(u_fail == "ok" ? u64 : u_fail, c.u64);
    EXPECT_EQ(i_fail == "ok" ? i32 : i_fail, c.i32);
  }
  EXPECT_EQ(failure_text([] { number::parse_u32("4294967296"); }),
            "NumError(ParseIntError { kind: PosOverflow })");
}

TEST(ReaderNumbers, WidthsAreDecimalsTruncatedTowardZero) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"50.9", "50"},
      {"-3.7", "-3"},
      {"1e3", "1000"},
      {"+.5", "0"},
      {"1.", "1"},
      {"inf", "9223372036854775807"},
      {"-infinity", "-9223372036854775808"},
      {"NaN", "0"},
      {"1e400", "9223372036854775807"},
      {"abc", "0"},
      {".", "0"},
      {"1e", "0"},
      {" 1", "0"},
      // Text that is no width leaves the default.
      {"", "0"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::string value;
    const std::string fail = failure_text([&] {
      value = std::to_string(attributes::width::read_width({{{"w", "w"}, text}}, "tblW").value);
    });
    EXPECT_EQ(fail == "ok" ? value : fail, expected);
  }
  const auto w =
      attributes::width::read_width({{{"w", "w"}, "10"}, {{"type", "w"}, "pct"}}, "tblW");
  EXPECT_EQ(w.width_type, ooxpack::types::width_type::WidthType::Pct);
  EXPECT_EQ(attributes::width::read_width({}, "tblW").width_type,
            ooxpack::types::width_type::WidthType::Auto);
  EXPECT_EQ(attributes::width::width_type_from_str("nil"),
            ooxpack::types::width_type::WidthType::Unsupported);
}

Attributes attrs(std::vector<std::pair<std::string, std::string>> pairs) {
  Attributes out;
  for (auto& [name, value] : pairs) out.push_back({{name, "w"}, value});
  return out;
}

TEST(ReaderAttributes, IndentKeepsTheLastOfEachPair) {
  using ooxpack::types::special_indent::SpecialIndent;
  auto indent = attributes::indent::read_indent(attrs({{"start", "10"},
                                                       {"left", "20"},
                                                       {"firstLine", "5"},
                                                       {"hanging", "7"},
                                                       {"end", "+3"},
                                                       {"startChars", "100"}}));
  EXPECT_EQ(indent.start, 20);
  EXPECT_EQ(indent.end, 3);
  EXPECT_EQ(indent.special_indent, SpecialIndent::hanging(7));
  EXPECT_EQ(indent.start_chars, 100);
  indent = attributes::indent::read_indent(attrs({{"hanging", "7"}, {"firstLine", "5"}}));
  EXPECT_EQ(indent.special_indent, SpecialIndent::first_line(5));
  EXPECT_FALSE(indent.start);
  // A value that is no number is read as absent; the others stay.
  indent = attributes::indent::read_indent(attrs({{"left", "720,5"}, {"right", "4"}}));
  EXPECT_FALSE(indent.start);
  EXPECT_EQ(indent.end, 4);
  EXPECT_FALSE(attributes::indent::read_indent(attrs({{"left", ""}})).start);
}

TEST(ReaderAttributes, BordersSpacingShadingAndLevels) {
  using ooxpack::types::border_type::BorderType;
  auto border = attributes::border::read_border({}, "top");
  EXPECT_EQ(border.border_type, BorderType::Single);
  EXPECT_FALSE(border.size);
  EXPECT_FALSE(border.space);
  EXPECT_EQ(border.color, "000000");
  border = attributes::border::read_border(
      attrs({{"val", "dotDash"}, {"sz", "4"}, {"space", "1"}, {"color", "auto"}}), "top");
  EXPECT_EQ(border.border_type, BorderType::DotDash);
  EXPECT_EQ(border.size, 4u);
  EXPECT_EQ(border.color, "auto");
  EXPECT_EQ(attributes::border::read_border(attrs({{"val", "wave"}}), "top").border_type,
            BorderType::Single);
  border = attributes::border::read_border(attrs({{"sz", "-4"}, {"space", "99999999999"}}), "top");
  EXPECT_FALSE(border.size);
  EXPECT_EQ(border.space, 4294967295u);
  // Of w:val and w14:val the later is used.
  Attributes both = {{{"val", "w"}, "double"}, {{"val", "w14"}, "triple"}};
  EXPECT_EQ(attributes::border::read_border(both, "top").border_type, BorderType::Triple);
  both = {{{"fill", "w"}, "FF0000"}, {{"fill", "w14"}, "00FF00"}};
  EXPECT_EQ(attributes::shading::read_shading(both).fill, "00FF00");

  const auto spacing =
      attributes::spacing::read_spacing(attrs({{"line", "240"}, {"lineRule", "auto"}}));
  EXPECT_FALSE(spacing.before);
  EXPECT_FALSE(spacing.after);
  EXPECT_EQ(attributes::spacing::read_spacing(attrs({{"before", "-20"}})).before, -20);

  EXPECT_EQ(attributes::indent_level::read_indent_level({}), 0u);
  EXPECT_EQ(attributes::indent_level::read_indent_level(attrs({{"ilvl", "3"}})), 3u);
  EXPECT_EQ(attributes::indent_level::read_indent_level(attrs({{"ilvl", "-1"}})), 0u);
}

TEST(ReaderVocabularies, NamesAreExactAndCaseSensitive) {
  using xml_element::XMLElement;
  EXPECT_EQ(xml_element::from_str("italic"), XMLElement::Italic);
  EXPECT_EQ(xml_element::from_str("i"), XMLElement::Italic);
  EXPECT_EQ(xml_element::from_str("Italic"), XMLElement::Unsupported);
  EXPECT_EQ(xml_element::from_str("pBdr"), XMLElement::ParagraphBorders);
  EXPECT_EQ(xml_element::from_str("body"), XMLElement::Body);
  EXPECT_EQ(xml_element::from_str("sectPr"), XMLElement::Unsupported);
  // Names found by their length and first, middle and last letters are still
  // compared whole.
  EXPECT_EQ(xml_element::from_str("rPr"), XMLElement::RunProperty);
  EXPECT_EQ(xml_element::from_str("rXr"), XMLElement::Unsupported);
  EXPECT_EQ(xml_element::from_str("tblBorders"), XMLElement::TableBorders);
  EXPECT_EQ(xml_element::from_str("tblBXrders"), XMLElement::Unsupported);
  EXPECT_EQ(xml_element::from_str(""), XMLElement::Unsupported);
  EXPECT_EQ(xml_element::a_from_str(""), xml_element::AXMLElement::Unsupported);
  EXPECT_EQ(xml_element::wp_from_str("anchor"), xml_element::WpXMLElement::Anchor);
  EXPECT_EQ(xml_element::wp_from_str("inline"), xml_element::WpXMLElement::Unsupported);
  EXPECT_EQ(xml_element::a_from_str("blip"), xml_element::AXMLElement::Blip);
  EXPECT_EQ(ooxpack::types::alignment_type::from_str("start"),
            ooxpack::types::alignment_type::AlignmentType::Unsupported);
  EXPECT_EQ(ooxpack::types::alignment_type::from_str("both"),
            ooxpack::types::alignment_type::AlignmentType::Both);
}

// The kinds of the events of a document, with their texts.
std::string events_of(std::string_view xml) {
  xml_reader::EventReader reader(xml);
  std::string out;
  for (;;) {
    const auto e = reader.next();
    switch (e.kind) {
      case xml_reader::EventKind::StartElement:
        out.append("<").append(e.name.prefix).append(":").append(e.name.local);
        for (const auto& a : e.attributes) {
          out.append(" ").append(a.name.prefix).append(":").append(a.name.local);
        }
        out += ">";
        break;
      case xml_reader::EventKind::EndElement:
        out.append("</").append(e.name.local).append(">");
        break;
      case xml_reader::EventKind::Characters:
        out += "C[" + e.text + "]";
        break;
      case xml_reader::EventKind::Whitespace:
        out += "W[" + e.text + "]";
        break;
      case xml_reader::EventKind::CData:
        out += "D[" + e.text + "]";
        break;
      case xml_reader::EventKind::ProcessingInstruction:
        out.append("?").append(e.name.local);
        break;
      case xml_reader::EventKind::EndDocument:
        return out + "$";
      case xml_reader::EventKind::Error:
        return out + "!";
    }
  }
}

TEST(ReaderPullReader, DeliversSplitNamesMergedTextAndRefusesWhatItMust) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<w:a xmlns:w='u' w:x='1' y='2'>a&amp;b<!-- c -->c</w:a>", "<w:a w:x :y>C[a&b c]</a>$"},
      {"<a>  <b/>x<![CDATA[<y>]]>z<?pi data?></a>", "<:a>W[  ]<:b></b>C[x]D[<y>]C[z]?pi</a>$"},
      {"<a xmlns='u'>&#x41;</a>", "<:a>C[A]</a>$"},
      {"<a><b></a>", "<:a><:b>!"},
      {"<a>", "<:a>!"},
      {"", "!"},
      {"<w:a/>", "!"},  // unbound prefix
      {"<!DOCTYPE a><a/>", "!"},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "!"},
      {"<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>", "!"},
      {"<a>&e;</a>", "<:a>!"},
      // Names that begin alike, in the order that a reader remembering the
      // name after each would guess wrong.
      {"<r><ab/><a/><ab/><abc/><ab/><r/></r>",
       "<:r><:ab></ab><:a></a><:ab></ab><:abc></abc><:ab></ab><:r></r></r>$"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    std::string got = events_of(xml);
    // The comment splits no text: "a&b" and "c" arrive as one event.
    if (xml.find("<!--") != std::string::npos) {
      EXPECT_EQ(got, "<w:a w:x :y>C[a&bc]</a>$");
    } else {
      EXPECT_EQ(got, expected);
    }
  }
}

// The namespaces of the start tags of a document, as W (WordprocessingML),
// M (Office Math), O (another) or - (none), its attributes' in parentheses;
// "!" ends a document refused.
std::string namespaces_of(std::string_view xml) {
  const auto letter = [](xml_reader::Namespace ns) {
    switch (ns) {
      case xml_reader::Namespace::Word:
        return 'W';
      case xml_reader::Namespace::Math:
        return 'M';
      case xml_reader::Namespace::None:
        return '-';
      default:
        return 'O';
    }
  };
  xml_reader::EventReader reader(xml);
  std::string out;
  for (;;) {
    const auto e = reader.next();
    if (e.kind == xml_reader::EventKind::Error) return out + "!";
    if (e.kind == xml_reader::EventKind::EndDocument) return out;
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    out += letter(e.name.ns);
    if (e.attributes.empty()) continue;
    out += '(';
    for (const auto& a : e.attributes) out += letter(a.name.ns);
    out += ')';
  }
}

TEST(ReaderPullReader, ResolvesPrefixesByTheBindingsInScope) {
  const std::string w = "'http://schemas.openxmlformats.org/wordprocessingml/2006/main'";
  const std::string m = "'http://schemas.openxmlformats.org/officeDocument/2006/math'";
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Any prefix, or none, binds WordprocessingML; attributes without a
      // prefix are in no namespace.
      {"<x:p xmlns:x=" + w + " x:a='1' b='2'/>", "W(W-)"},
      {"<p xmlns=" + w + "><r a='1'/></p>", "WW(-)"},
      // A binding holds inside its element only.
      {"<a xmlns:w=" + w + "><w:p xmlns:w=" + m + "/><w:p/></a>", "-MW"},
      {"<a><b xmlns:w=" + w + "/><w:p/></a>", "--!"},
      {"<p xmlns=" + w + "><q xmlns=''/></p>", "W-"},
      {"<a xml:space='preserve'/>", "-(O)"},
      // Refused as Namespaces in XML refuses them.
      {"<a xmlns:w=''/>", "!"},
      {"<a xmlns:xml='u'/>", "!"},
      {"<a xmlns:xmlns='u'/>", "!"},
      {"<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>", "!"},
      {"<xmlns:a xmlns:a='u'/>", "!"},
      {"<a:b:c xmlns:a='u'/>", "!"},
      {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", "!"},
      {"<a xmlns:p='u' xmlns:q='v' p:x='1' q:x='2'/>", "-(OO)"},
      {"<a b:x='1'/>", "!"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(namespaces_of(xml), expected);
  }
}

// An end tag carries the name and namespace of its start tag, the bindings
// its element made still in force.
TEST(ReaderPullReader, EndTagsAreNamedAsTheirStartTags) {
  const std::string xml =
      "<x:p xmlns:x='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
      "<x:r xmlns:x='http://schemas.openxmlformats.org/officeDocument/2006/math'><q/></x:r>"
      "<x:t/></x:p>";
  xml_reader::EventReader reader(xml);
  std::vector<std::pair<std::string, xml_reader::Namespace>> ends;
  for (auto e = reader.next(); e.kind != xml_reader::EventKind::EndDocument; e = reader.next()) {
    ASSERT_NE(e.kind, xml_reader::EventKind::Error);
    if (e.kind != xml_reader::EventKind::EndElement) continue;
    ends.emplace_back(std::string(e.name.prefix) + ":" + std::string(e.name.local), e.name.ns);
  }
  using xml_reader::Namespace;
  const std::vector<std::pair<std::string, Namespace>> expected = {{":q", Namespace::None},
                                                                   {"x:r", Namespace::Math},
                                                                   {"x:t", Namespace::Word},
                                                                   {"x:p", Namespace::Word}};
  EXPECT_EQ(ends, expected);
}

// Far more distinct names than the reader's first table holds: each element
// and attribute still arrives with its own name.
TEST(ReaderPullReader, ManyDistinctNamesKeepTheirOwn) {
  constexpr int NAMES = 5000;
  std::string xml = "<r>";
  for (int i = 0; i < NAMES; ++i) {
    const std::string n = std::to_string(i);
    xml += "<e" + n + " a" + n + "='" + n + "'/>";
  }
  xml += "</r>";
  xml_reader::EventReader reader(xml);
  reader.next_in_part();
  for (int i = 0; i < NAMES; ++i) {
    const std::string n = std::to_string(i);
    const auto start = reader.next_inside();
    ASSERT_EQ(start.name.local, "e" + n);
    ASSERT_EQ(start.attributes.size(), 1u);
    EXPECT_EQ(start.attributes[0].name.local, "a" + n);
    EXPECT_EQ(start.attributes[0].value, n);
    EXPECT_EQ(reader.next_inside().name.local, "e" + n);
  }
}

TEST(ReaderPullReader, NestingBeyondTheLimitIsAnError) {
  auto nested = [](std::size_t depth) {
    std::string xml;
    for (std::size_t i = 0; i < depth; ++i) xml += "<a>";
    for (std::size_t i = 0; i < depth; ++i) xml += "</a>";
    return xml;
  };
  const std::string ok = events_of(nested(xml_reader::MAX_DEPTH));
  EXPECT_EQ(ok.back(), '$');
  const std::string deep = events_of(nested(xml_reader::MAX_DEPTH + 1));
  EXPECT_EQ(deep.back(), '!');
}

TEST(ReaderPullReader, TextAcrossChunksIsOneEvent) {
  const std::string text(200000, 'x');
  const std::string xml = "<a>" + text + "</a>";
  xml_reader::EventReader reader(xml);
  reader.next();
  const auto e = reader.next();
  EXPECT_EQ(e.kind, xml_reader::EventKind::Characters);
  EXPECT_EQ(e.text.size(), text.size());
}

// Each element read with its own event, as the element readers do, across
// more than one chunk of the part: the event that ends an element gives its
// buffer back, and every event after it still carries its own attributes.
TEST(ReaderPullReader, ReadersHandBackTheirBuffersAndMissNoAttribute) {
  constexpr int ELEMENTS = 3000;
  std::string xml = "<r>";
  for (int i = 0; i < ELEMENTS; ++i) {
    xml += "<a n='" + std::to_string(i) + "'><b v='v" + std::to_string(i) + "'/></a>";
  }
  xml += "</r>";
  ASSERT_GT(xml.size(), 64u * 1024);
  xml_reader::EventReader reader(xml);
  reader.next_in_part();
  for (int i = 0; i < ELEMENTS; ++i) {
    SCOPED_TRACE(i);
    const xml_reader::Event a = reader.next_inside();
    ASSERT_NE(xml_reader::first_value(a.attributes), nullptr);
    EXPECT_EQ(*xml_reader::first_value(a.attributes), std::to_string(i));
    xml_reader::ElementEvents events(reader);
    xml_reader::Event e;
    std::string seen;
    while (events.next(e)) {
      if (const std::string* v = xml_reader::first_value(e.attributes)) seen += *v;
    }
    EXPECT_EQ(seen, "v" + std::to_string(i));
    EXPECT_EQ(e.attributes.capacity(), 0u);
  }
}

// Twips, half-points and eighth-points written with a fraction are rounded;
// what is not a number still fails.
TEST(ReaderNumbers, MeasuresWithAFractionAreRounded) {
  struct Case {
    std::string text;
    std::string i32;  // result of parse_measure_i32
    std::string u32;  // result of parse_measure_u32
  };
  const std::string invalid = "NumError(ParseIntError { kind: InvalidDigit })";
  const std::vector<Case> cases = {
      {"720", "720", "720"},
      {"13.999999999999986", "14", "14"},
      {"720.5", "721", "721"},
      {"720.4", "720", "720"},
      {"-3.5", "-4", invalid},
      {"-0.2", "0", invalid},
      {"+1.5", "2", "2"},
      {"1e3", "1000", "1000"},
      {".5", "1", "1"},
      {"2147483647.4", "2147483647", "2147483647"},
      {"2147483647.5", "NumError(ParseIntError { kind: PosOverflow })", "2147483648"},
      {"-2147483648.6", "NumError(ParseIntError { kind: NegOverflow })", invalid},
      {"4294967295.6", "NumError(ParseIntError { kind: PosOverflow })",
       "NumError(ParseIntError { kind: PosOverflow })"},
      {"1e400", "NumError(ParseIntError { kind: PosOverflow })",
       "NumError(ParseIntError { kind: PosOverflow })"},
      {"", "NumError(ParseIntError { kind: Empty })", "NumError(ParseIntError { kind: Empty })"},
      {"abc", invalid, invalid},
      {"1.5pt", invalid, invalid},
      {"1.2.3", invalid, invalid},
      {".", invalid, invalid},
      {"inf", invalid, invalid},
      {"NaN", invalid, invalid},
      {" 1.5", invalid, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string i32, u32;
    const std::string i_fail =
        failure_text([&] { i32 = std::to_string(number::parse_measure_i32(c.text)); });
    const std::string u_fail =
        failure_text([&] { u32 = std::to_string(number::parse_measure_u32(c.text)); });
    EXPECT_EQ(i_fail == "ok" ? i32 : i_fail, c.i32);
    EXPECT_EQ(u_fail == "ok" ? u32 : u_fail, c.u32);
  }
  EXPECT_EQ(number::parse_measure_u64("18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(number::parse_measure_u64("23.5"), 24u);
  EXPECT_EQ(number::try_parse_measure_u64("x"), std::nullopt);
}

// Every reader of a measure rounds: indents, spacing, border sizes, run
// sizes and cell widths.
TEST(ReaderNumbers, EveryMeasureAttributeIsRounded) {
  auto indent = attributes::indent::read_indent(
      attrs({{"left", "10.6"}, {"right", "-2.5"}, {"hanging", "13.999999999999986"}}));
  EXPECT_EQ(indent.start, 11);
  EXPECT_EQ(indent.end, -3);
  EXPECT_EQ(indent.special_indent, ooxpack::types::special_indent::SpecialIndent::hanging(14));
  const auto spacing =
      attributes::spacing::read_spacing(attrs({{"before", "6.5"}, {"after", "0.4"}}));
  EXPECT_EQ(spacing.before, 7);
  EXPECT_EQ(spacing.after, 0);
  const auto border =
      attributes::border::read_border(attrs({{"sz", "4.5"}, {"space", "1.2"}}), "top");
  EXPECT_EQ(border.size, 5u);
  EXPECT_EQ(border.space, 1u);
  EXPECT_FALSE(attributes::spacing::read_spacing(attrs({{"before", "six"}})).before);
}

// Strict packages write measures with a unit and widths as percentages: each
// is converted into what its attribute counts, rounded; a count that takes no
// unit, and text of no such form, still fail the number parsers (the attribute
// readers then leave the value out).
TEST(ReaderNumbers, MeasuresWithAUnitAreConverted) {
  struct Case {
    std::string text;
    std::string twips;        // parse_measure_i32 in twips
    std::string half_points;  // parse_measure_u64 in half-points
    std::string width;        // parse_qualified_width, "none" when it gives nothing
  };
  const std::string invalid = "NumError(ParseIntError { kind: InvalidDigit })";
  const std::vector<Case> cases = {
      {"2.5in", "3600", "360", "3600"},
      {"12pt", "240", "24", "240"},
      {"1.27cm", "720", "72", "720"},
      {"5mm", "283", "28", "283"},
      {"3pc", "720", "72", "720"},
      {"1pi", "240", "24", "240"},
      {"0.25pt", "5", "1", "5"},
      {"0in", "0", "0", "0"},
      {"-1in", "-1440", invalid, "-1440"},
      {"99999999in", "NumError(ParseIntError { kind: PosOverflow })", "14399999856",
       "143999998560"},
      {"-99999999in", "NumError(ParseIntError { kind: NegOverflow })", invalid, "-143999998560"},
      {"1" + std::string(400, '0') + "pt", "NumError(ParseIntError { kind: PosOverflow })",
       "NumError(ParseIntError { kind: PosOverflow })", "9223372036854775807"},
      {"-1" + std::string(30, '0') + "%", invalid, invalid, "-9223372036854775808"},
      {"50%", invalid, invalid, "2500"},
      {"12.5%", invalid, invalid, "625"},
      {"-10%", invalid, invalid, "-500"},
      {"12px", invalid, invalid, "none"},
      {"12PT", invalid, invalid, "none"},
      {"in", invalid, invalid, "none"},
      {"%", invalid, invalid, "none"},
      {"1.in", invalid, invalid, "none"},
      {".5in", invalid, invalid, "none"},
      {"+1in", invalid, invalid, "none"},
      {"1e2pt", invalid, invalid, "none"},
      {"1 pt", invalid, invalid, "none"},
      {"--1in", invalid, invalid, "none"},
      {"50 %", invalid, invalid, "none"},
      {"720", "720", "720", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string twips, half_points;
    const std::string t_fail = failure_text(
        [&] { twips = std::to_string(number::parse_measure_i32(c.text, number::Unit::Twips)); });
    const std::string h_fail = failure_text([&] {
      half_points = std::to_string(number::parse_measure_u64(c.text, number::Unit::HalfPoints));
    });
    EXPECT_EQ(t_fail == "ok" ? twips : t_fail, c.twips);
    EXPECT_EQ(h_fail == "ok" ? half_points : h_fail, c.half_points);
    const auto width = number::parse_qualified_width(c.text);
    EXPECT_EQ(width ? std::to_string(*width) : "none", c.width);
  }
  // A plain count takes no unit.
  EXPECT_EQ(failure_text([] { number::parse_measure_i32("12pt"); }), invalid);
  EXPECT_EQ(failure_text([] { number::parse_measure_u32("12pt"); }), invalid);
}

// Each attribute converts a unit into its own count: indents and spacing into
// twips, table, grid and cell widths into twips and percentages into
// fiftieths of a percent; border sizes take none.
TEST(ReaderNumbers, EveryMeasureAttributeTakesItsUnits) {
  using ooxpack::types::special_indent::SpecialIndent;
  using ooxpack::types::width_type::Width;
  using ooxpack::types::width_type::WidthType;
  auto indent = attributes::indent::read_indent(
      attrs({{"start", "0.5in"}, {"end", "-1cm"}, {"firstLine", "18pt"}, {"startChars", "100"}}));
  EXPECT_EQ(indent.start, 720);
  EXPECT_EQ(indent.end, -567);
  EXPECT_EQ(indent.special_indent, SpecialIndent::first_line(360));
  EXPECT_EQ(indent.start_chars, 100);
  EXPECT_EQ(attributes::indent::read_indent(attrs({{"hanging", "1pc"}})).special_indent,
            SpecialIndent::hanging(240));
  const auto spacing =
      attributes::spacing::read_spacing(attrs({{"before", "6pt"}, {"after", "2mm"}}));
  EXPECT_EQ(spacing.before, 120);
  EXPECT_EQ(spacing.after, 113);
  EXPECT_EQ(attributes::width::read_width(attrs({{"w", "50%"}, {"type", "pct"}}), "tblW"),
            (Width{2500, WidthType::Pct}));
  EXPECT_EQ(attributes::width::read_width(attrs({{"w", "2.5in"}, {"type", "dxa"}}), "tblW"),
            (Width{3600, WidthType::Dxa}));
  EXPECT_EQ(attributes::width::read_width(attrs({{"w", "2.5 in"}}), "tblW").value, 0);
  EXPECT_FALSE(attributes::indent::read_indent(attrs({{"startChars", "1in"}})).start_chars);
  EXPECT_FALSE(attributes::border::read_border(attrs({{"sz", "4pt"}}), "top").size);
}

// A bookmark's or comment range's id only pairs the ends of the range: any
// integer is one, and one the model cannot hold gives nothing; other text
// fails.
TEST(ReaderNumbers, RangeIdsTakeEveryInteger) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"5", "5"},
      {"+3", "3"},
      {"18446744073709551615", "18446744073709551615"},
      {"-1", "none"},
      {"-0", "none"},
      {"18446744073709551616", "none"},
      {"x", "NumError(ParseIntError { kind: InvalidDigit })"},
      {"-", "NumError(ParseIntError { kind: InvalidDigit })"},
      {"1.5", "NumError(ParseIntError { kind: InvalidDigit })"},
      {"", "NumError(ParseIntError { kind: Empty })"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::string got;
    const std::string fail = failure_text([&] {
      const auto id = number::parse_range_id(text);
      got = id ? std::to_string(*id) : "none";
    });
    EXPECT_EQ(fail == "ok" ? got : fail, expected);
  }
}

}  // namespace
