#pragma once

#include <cstdint>
#include <string_view>

#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::xml_element {

// The WordprocessingML element names the readers dispatch on, by local name
// (exact, case-sensitive). "italic" is read like "i".
enum class XMLElement : std::uint8_t {
  Body,
  Paragraph,
  Run,
  RunProperty,
  ParagraphProperty,
  Color,
  Underline,
  Size,
  SizeCs,
  Vanish,
  Italic,
  ItalicCs,
  Strike,
  Text,
  Highlight,
  Bold,
  BoldCs,
  Break,
  Tab,
  ParagraphStyle,
  Indent,
  Name,
  NumberingProperty,
  IndentLevel,
  NumberingId,
  Justification,
  Insert,
  Delete,
  DeleteText,
  BookmarkStart,
  BookmarkEnd,
  CommentRangeStart,
  CommentRangeEnd,
  VAlign,
  Table,
  TableProperty,
  TableRow,
  TableCell,
  TableCellProperty,
  TableCellWidth,
  TableCellBorders,
  VMerge,
  GridSpan,
  TableWidth,
  TableIndent,
  TableBorders,
  Top,
  Right,
  Left,
  Bottom,
  InsideH,
  InsideV,
  TableCellMargin,
  TableGrid,
  GridCol,
  Style,
  BasedOn,
  Next,
  VertAlign,
  Spacing,
  Styles,
  Relationship,
  Relationships,
  AbstractNumbering,
  AbstractNumberingId,
  LevelOverride,
  StartOverride,
  Level,
  Numbering,
  Num,
  Start,
  NumberFormat,
  LevelText,
  LevelJustification,
  StyleLink,
  NumStyleLink,
  Drawing,
  TxbxContent,
  Pict,
  Footnote,
  Footnotes,
  FootnoteReference,
  Endnote,
  Endnotes,
  EndnoteReference,
  Hyperlink,
  StructuredDataTag,
  RunStyle,
  RunFonts,
  TableLook,
  Shading,
  ContextualSpacing,
  TextAlignment,
  WebHidden,
  ParagraphBorders,
  Unsupported,
};

// The drawing-placement names ("inline" among the unsupported ones).
enum class WpXMLElement : std::uint8_t {
  Anchor,
  SimplePos,
  PositionH,
  PosOffset,
  PositionV,
  Extent,
  EffectExtent,
  WrapNone,
  DocProperty,
  Unsupported,
};

// The DrawingML names.
enum class AXMLElement : std::uint8_t {
  Blip,
  Graphic,
  GraphicData,
  Xfrm,
  Off,
  Ext,
  PrstGeom,
  SolidFill,
  Ln,
  Unsupported,
};

XMLElement from_str(std::string_view local);
// The value of a WordprocessingML element name; Unsupported for a name in
// any other namespace.
XMLElement from_name(const xml_reader::Name& name);
WpXMLElement wp_from_str(std::string_view local);
AXMLElement a_from_str(std::string_view local);

}  // namespace ooxpack::reader::xml_element
