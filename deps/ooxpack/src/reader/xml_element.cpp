#include "ooxpack/reader/xml_element.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace ooxpack::reader::xml_element {

namespace {

template <class E, std::size_t N>
using Table = std::array<std::pair<std::string_view, E>, N>;

template <class E, std::size_t N>
constexpr Table<E, N> sorted(Table<E, N> table) {
  std::sort(table.begin(), table.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return table;
}

template <class E, std::size_t N>
E find(const Table<E, N>& table, std::string_view local, E fallback) {
  const auto it =
      std::lower_bound(table.begin(), table.end(), local,
                       [](const auto& entry, std::string_view name) { return entry.first < name; });
  return it != table.end() && it->first == local ? it->second : fallback;
}

using X = XMLElement;
constexpr auto ELEMENTS = sorted(Table<X, 95>{{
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
    {"webHidden", X::WebHidden},
    {"pBdr", X::ParagraphBorders},
}});

using W = WpXMLElement;
constexpr auto WP_ELEMENTS = sorted(Table<W, 9>{{
    {"anchor", W::Anchor},
    {"simplePos", W::SimplePos},
    {"positionH", W::PositionH},
    {"posOffset", W::PosOffset},
    {"positionV", W::PositionV},
    {"extent", W::Extent},
    {"effectExtent", W::EffectExtent},
    {"wrapNone", W::WrapNone},
    {"docPr", W::DocProperty},
}});

using A = AXMLElement;
constexpr auto A_ELEMENTS = sorted(Table<A, 9>{{
    {"blip", A::Blip},
    {"graphic", A::Graphic},
    {"graphicData", A::GraphicData},
    {"xfrm", A::Xfrm},
    {"off", A::Off},
    {"ext", A::Ext},
    {"prstGeom", A::PrstGeom},
    {"solidFill", A::SolidFill},
    {"ln", A::Ln},
}});

}  // namespace

XMLElement from_str(std::string_view local) {
  return find(ELEMENTS, local, X::Unsupported);
}
WpXMLElement wp_from_str(std::string_view local) {
  return find(WP_ELEMENTS, local, W::Unsupported);
}
AXMLElement a_from_str(std::string_view local) {
  return find(A_ELEMENTS, local, A::Unsupported);
}

XMLElement from_name(const xml_reader::Name& name) {
  return name.ns == xml_reader::Namespace::Word ? from_str(name.local) : XMLElement::Unsupported;
}

}  // namespace ooxpack::reader::xml_element
