#include "ooxpack/reader/xml_element.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace ooxpack::reader::xml_element {

namespace {

template <class E, std::size_t N>
using Table = std::array<std::pair<std::string_view, E>, N>;

// Names are found through an index of 2^INDEX_BITS places, each name's
// place taken from its length and its first, middle and last letters (which
// tell the names of each table apart) by a multiplier chosen at compile time
// so that no two names of the table share a place: a lookup is one
// multiplication and one comparison.
constexpr std::size_t INDEX_BITS = 10;

constexpr std::uint64_t key_of(std::string_view name) {
  const auto letter = [&](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(name[i])};
  };
  return name.size() | letter(0) << 8 | letter(name.size() / 2) << 16 |
         letter(name.size() - 1) << 24;
}

// splitmix64: a well-mixed odd multiplier for each attempt.
constexpr std::uint64_t multiplier_of(std::uint64_t attempt) {
  std::uint64_t x = attempt + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return (x ^ (x >> 31)) | 1;
}

constexpr std::size_t INDEX_SIZE = std::size_t{1} << INDEX_BITS;

constexpr std::size_t place_of(std::uint64_t key, std::uint64_t multiplier) {
  return static_cast<std::size_t>((key * multiplier) >> (64 - INDEX_BITS));
}

struct Index {
  std::uint64_t multiplier = 0;
  std::array<std::uint8_t, INDEX_SIZE> entries{};  // entry + 1; 0 for none

  constexpr std::size_t place(std::string_view name) const {
    return place_of(key_of(name), multiplier);
  }
};

// The first multiplier that gives each name of the table a place of its own.
// Each place remembers the attempt that last took it, so an attempt starts
// without clearing the places: clearing them for each of the hundreds of
// attempts a table can need takes clang's constant evaluation past its step
// limit.
template <class E, std::size_t N>
constexpr std::uint64_t spreading_multiplier(const Table<E, N>& table) {
  std::array<std::uint64_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = key_of(table[i].first);
  std::array<std::uint16_t, INDEX_SIZE> taken_in{};  // attempt + 1; 0 for never
  for (std::uint16_t attempt = 0; attempt < 1000; ++attempt) {
    const std::uint64_t multiplier = multiplier_of(attempt);
    const auto stamp = static_cast<std::uint16_t>(attempt + 1);
    bool shared = false;
    for (std::size_t i = 0; i < N && !shared; ++i) {
      std::uint16_t& taken = taken_in[place_of(keys[i], multiplier)];
      shared = taken == stamp;
      taken = stamp;
    }
    if (!shared) return multiplier;
  }
  // Not a constant expression, so a table no multiplier spreads fails to
  // compile.
  throw "no multiplier gives each name a place of its own";
}

template <class E, std::size_t N>
constexpr Index index_of(const Table<E, N>& table) {
  static_assert(N < 255, "an index entry holds a table position in one byte");
  Index index{spreading_multiplier(table)};
  for (std::size_t i = 0; i < N; ++i)
    index.entries[index.place(table[i].first)] = static_cast<std::uint8_t>(i + 1);
  return index;
}

template <class E, std::size_t N>
E find(const Table<E, N>& table, const Index& index, std::string_view local, E fallback) {
  if (local.empty()) return fallback;
  const std::uint8_t entry = index.entries[index.place(local)];
  if (entry == 0) return fallback;
  const auto& [name, value] = table[entry - 1];
  return name == local ? value : fallback;
}

using X = XMLElement;
constexpr Table<X, 96> ELEMENTS{{
    {"body", X::Body},
    {"p", X::Paragraph},
    {"r", X::Run},
    {"rPr", X::RunProperty},
    {"pPr", X::ParagraphProperty},
    {"color", X::Color},
    {"u", X::Underline},
    {"sz", X::Size},
    {"szCs", X::SizeCs},
    {"vanish", X::Vanish},
    {"i", X::Italic},
    {"italic", X::Italic},
    {"iCs", X::ItalicCs},
    {"strike", X::Strike},
    {"t", X::Text},
    {"highlight", X::Highlight},
    {"b", X::Bold},
    {"bCs", X::BoldCs},
    {"br", X::Break},
    {"tab", X::Tab},
    {"pStyle", X::ParagraphStyle},
    {"ind", X::Indent},
    {"name", X::Name},
    {"numPr", X::NumberingProperty},
    {"ilvl", X::IndentLevel},
    {"numId", X::NumberingId},
    {"jc", X::Justification},
    {"ins", X::Insert},
    {"del", X::Delete},
    {"delText", X::DeleteText},
    {"bookmarkStart", X::BookmarkStart},
    {"bookmarkEnd", X::BookmarkEnd},
    {"commentRangeStart", X::CommentRangeStart},
    {"commentRangeEnd", X::CommentRangeEnd},
    {"vAlign", X::VAlign},
    {"tbl", X::Table},
    {"tblPr", X::TableProperty},
    {"tr", X::TableRow},
    {"tc", X::TableCell},
    {"tcPr", X::TableCellProperty},
    {"tcW", X::TableCellWidth},
    {"tcBorders", X::TableCellBorders},
    {"vMerge", X::VMerge},
    {"gridSpan", X::GridSpan},
    {"tblW", X::TableWidth},
    {"tblInd", X::TableIndent},
    {"tblBorders", X::TableBorders},
    {"top", X::Top},
    {"right", X::Right},
    {"left", X::Left},
    {"bottom", X::Bottom},
    {"insideH", X::InsideH},
    {"insideV", X::InsideV},
    {"tblCellMar", X::TableCellMargin},
    {"tblGrid", X::TableGrid},
    {"gridCol", X::GridCol},
    {"style", X::Style},
    {"basedOn", X::BasedOn},
    {"next", X::Next},
    {"vertAlign", X::VertAlign},
    {"spacing", X::Spacing},
    {"styles", X::Styles},
    {"Relationship", X::Relationship},
    {"Relationships", X::Relationships},
    {"abstractNum", X::AbstractNumbering},
    {"abstractNumId", X::AbstractNumberingId},
    {"lvlOverride", X::LevelOverride},
    {"startOverride", X::StartOverride},
    {"lvl", X::Level},
    {"numbering", X::Numbering},
    {"num", X::Num},
    {"start", X::Start},
    {"numFmt", X::NumberFormat},
    {"lvlText", X::LevelText},
    {"lvlJc", X::LevelJustification},
    {"styleLink", X::StyleLink},
    {"numStyleLink", X::NumStyleLink},
    {"drawing", X::Drawing},
    {"txbxContent", X::TxbxContent},
    {"pict", X::Pict},
    {"footnote", X::Footnote},
    {"footnotes", X::Footnotes},
    {"footnoteReference", X::FootnoteReference},
    {"endnote", X::Endnote},
    {"endnotes", X::Endnotes},
    {"endnoteReference", X::EndnoteReference},
    {"hyperlink", X::Hyperlink},
    {"sdt", X::StructuredDataTag},
    {"rStyle", X::RunStyle},
    {"rFonts", X::RunFonts},
    {"tblLook", X::TableLook},
    {"shd", X::Shading},
    {"contextualSpacing", X::ContextualSpacing},
    {"textAlignment", X::TextAlignment},
    {"webHidden", X::WebHidden},
    {"pBdr", X::ParagraphBorders},
}};

using W = WpXMLElement;
constexpr Table<W, 9> WP_ELEMENTS{{
    {"anchor", W::Anchor},
    {"simplePos", W::SimplePos},
    {"positionH", W::PositionH},
    {"posOffset", W::PosOffset},
    {"positionV", W::PositionV},
    {"extent", W::Extent},
    {"effectExtent", W::EffectExtent},
    {"wrapNone", W::WrapNone},
    {"docPr", W::DocProperty},
}};

using A = AXMLElement;
constexpr Table<A, 9> A_ELEMENTS{{
    {"blip", A::Blip},
    {"graphic", A::Graphic},
    {"graphicData", A::GraphicData},
    {"xfrm", A::Xfrm},
    {"off", A::Off},
    {"ext", A::Ext},
    {"prstGeom", A::PrstGeom},
    {"solidFill", A::SolidFill},
    {"ln", A::Ln},
}};

constexpr Index ELEMENTS_INDEX = index_of(ELEMENTS);
constexpr Index WP_ELEMENTS_INDEX = index_of(WP_ELEMENTS);
constexpr Index A_ELEMENTS_INDEX = index_of(A_ELEMENTS);

}  // namespace

XMLElement from_str(std::string_view local) {
  return find(ELEMENTS, ELEMENTS_INDEX, local, X::Unsupported);
}
WpXMLElement wp_from_str(std::string_view local) {
  return find(WP_ELEMENTS, WP_ELEMENTS_INDEX, local, W::Unsupported);
}
AXMLElement a_from_str(std::string_view local) {
  return find(A_ELEMENTS, A_ELEMENTS_INDEX, local, A::Unsupported);
}

XMLElement from_name(const xml_reader::Name& name) {
  return name.ns == xml_reader::Namespace::Word ? from_str(name.local) : XMLElement::Unsupported;
}

}  // namespace ooxpack::reader::xml_element
