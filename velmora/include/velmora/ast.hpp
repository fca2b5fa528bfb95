#pragma once

// The Pandoc document model in the layout of Pandoc API versions 1.17 to 1.20.
//
// The types are plain data: public fields, no validation. Each variant type
// (Block, Inline, MetaValue) is a std::variant whose alternatives stand in the
// order of the variant's ordinal, so index() is the ordinal and the alternative
// names are the names of the JSON form. Every value owns its children; copies
// are deep and equality compares whole subtrees (widths compare as doubles, so
// a NaN width equals nothing).

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/box.hpp"

namespace velmora {

struct Block;
struct Inline;
struct MetaValue;

using Inlines = std::vector<Inline>;
using Blocks = std::vector<Block>;

enum class Alignment { AlignLeft, AlignRight, AlignCenter, AlignDefault };
enum class ListNumberStyle {
  DefaultStyle,
  Example,
  Decimal,
  LowerRoman,
  UpperRoman,
  LowerAlpha,
  UpperAlpha
};
enum class ListNumberDelim { DefaultDelim, Period, OneParen, TwoParens };
enum class QuoteType { SingleQuote, DoubleQuote };
enum class MathType { DisplayMath, InlineMath };
enum class CitationMode { AuthorInText, SuppressAuthor, NormalCitation };

// Identifier, classes and key-value pairs (pairs keep their order; a key may
// repeat).
struct Attr {
  std::string identifier;
  std::vector<std::string> classes;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool operator==(const Attr&) const = default;
};

// A link or image target.
struct Target {
  std::string url;
  std::string title;
  bool operator==(const Target&) const = default;
};

// Start number, number style and delimiter of an ordered list.
struct ListAttributes {
  std::int64_t start = 1;
  ListNumberStyle style = ListNumberStyle::DefaultStyle;
  ListNumberDelim delimiter = ListNumberDelim::DefaultDelim;
  bool operator==(const ListAttributes&) const = default;
};

// The raw format name of a RawBlock or RawInline; any text is accepted.
using Format = std::string;

struct Citation {
  std::string citationId;
  Inlines citationPrefix;
  Inlines citationSuffix;
  CitationMode citationMode = CitationMode::NormalCitation;
  std::int64_t citationNoteNum = 0;
  std::int64_t citationHash = 0;
  bool operator==(const Citation&) const = default;
};

// ---- Inline variants, in ordinal order ----
//
// Most inlines of a document are words and spaces, and an Inline is as large
// as its largest variant: the attributes, targets, raw formats and citations
// of the variants that carry them are boxed, so that a word does not take the
// room of a link.

struct Str {
  std::string text;
  bool operator==(const Str&) const = default;
};
struct Emph {
  Inlines content;
  bool operator==(const Emph&) const = default;
};
struct Strong {
  Inlines content;
  bool operator==(const Strong&) const = default;
};
struct Strikeout {
  Inlines content;
  bool operator==(const Strikeout&) const = default;
};
struct Superscript {
  Inlines content;
  bool operator==(const Superscript&) const = default;
};
struct Subscript {
  Inlines content;
  bool operator==(const Subscript&) const = default;
};
struct SmallCaps {
  Inlines content;
  bool operator==(const SmallCaps&) const = default;
};
struct Quoted {
  QuoteType quote_type = QuoteType::DoubleQuote;
  Inlines content;
  bool operator==(const Quoted&) const = default;
};
struct Cite {
  Box<std::vector<Citation>> citations;
  Inlines content;
  bool operator==(const Cite&) const = default;
};
struct Code {
  Box<Attr> attr;
  std::string text;
  bool operator==(const Code&) const = default;
};
struct Space {
  bool operator==(const Space&) const = default;
};
struct SoftBreak {
  bool operator==(const SoftBreak&) const = default;
};
struct LineBreak {
  bool operator==(const LineBreak&) const = default;
};
struct Math {
  MathType math_type = MathType::InlineMath;
  std::string text;
  bool operator==(const Math&) const = default;
};
struct RawInline {
  Box<Format> format;
  std::string text;
  bool operator==(const RawInline&) const = default;
};
struct Link {
  Box<Attr> attr;
  Inlines content;
  Box<Target> target;
  bool operator==(const Link&) const = default;
};
struct Image {
  Box<Attr> attr;
  Inlines content;
  Box<Target> target;
  bool operator==(const Image&) const = default;
};
struct Note {
  Blocks content;
  bool operator==(const Note&) const = default;
};
struct Span {
  Box<Attr> attr;
  Inlines content;
  bool operator==(const Span&) const = default;
};

using InlineVariant =
    std::variant<Str, Emph, Strong, Strikeout, Superscript, Subscript, SmallCaps, Quoted, Cite,
                 Code, Space, SoftBreak, LineBreak, Math, RawInline, Link, Image, Note, Span>;

struct Inline : InlineVariant {
  using InlineVariant::InlineVariant;
  using InlineVariant::operator=;
  // Defined below, once every type it compares is complete.
  bool operator==(const Inline& other) const;
};

// Whether an inline kind holds its children as one list of inlines, its
// `content`, and no others: the formatting kinds (Emph to SmallCaps),
// Quoted, Link, Image and Span. A Cite's citations hold inlines too, and a
// Note holds blocks.
template <typename T>
constexpr bool holds_inlines() {
  return std::is_same_v<T, Emph> || std::is_same_v<T, Strong> || std::is_same_v<T, Strikeout> ||
         std::is_same_v<T, Superscript> || std::is_same_v<T, Subscript> ||
         std::is_same_v<T, SmallCaps> || std::is_same_v<T, Quoted> || std::is_same_v<T, Link> ||
         std::is_same_v<T, Image> || std::is_same_v<T, Span>;
}

// ---- Block variants, in ordinal order ----
//
// Most blocks of a document are paragraphs, and a Block is as large as its
// largest variant: the attributes and raw formats of the variants that carry
// them and the parts of a table are boxed, so that a one-word paragraph of a
// table cell does not take the room of a table.

// A table cell is a list of blocks; a row is a list of cells.
using Cell = Blocks;
using Row = std::vector<Cell>;

struct Plain {
  Inlines content;
  bool operator==(const Plain&) const = default;
};
struct Para {
  Inlines content;
  bool operator==(const Para&) const = default;
};
struct LineBlock {
  std::vector<Inlines> lines;
  bool operator==(const LineBlock&) const = default;
};
struct CodeBlock {
  Box<Attr> attr;
  std::string text;
  bool operator==(const CodeBlock&) const = default;
};
struct RawBlock {
  Box<Format> format;
  std::string text;
  bool operator==(const RawBlock&) const = default;
};
struct BlockQuote {
  Blocks content;
  bool operator==(const BlockQuote&) const = default;
};
struct OrderedList {
  ListAttributes attributes;
  std::vector<Blocks> items;
  bool operator==(const OrderedList&) const = default;
};
struct BulletList {
  std::vector<Blocks> items;
  bool operator==(const BulletList&) const = default;
};
// One entry of a definition list: the term and its definitions.
struct Definition {
  Inlines term;
  std::vector<Blocks> definitions;
  bool operator==(const Definition&) const = default;
};
struct DefinitionList {
  std::vector<Definition> items;
  bool operator==(const DefinitionList&) const = default;
};
struct Header {
  std::int64_t level = 1;
  Box<Attr> attr;
  Inlines content;
  bool operator==(const Header&) const = default;
};
struct HorizontalRule {
  bool operator==(const HorizontalRule&) const = default;
};
struct Table {
  Box<Inlines> caption;
  Box<std::vector<Alignment>> alignments;
  Box<std::vector<double>> widths;
  Box<std::vector<Cell>> header;
  Box<std::vector<Row>> rows;
  bool operator==(const Table&) const = default;
};
struct Div {
  Box<Attr> attr;
  Blocks content;
  bool operator==(const Div&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};

using BlockVariant =
    std::variant<Plain, Para, LineBlock, CodeBlock, RawBlock, BlockQuote, OrderedList, BulletList,
                 DefinitionList, Header, HorizontalRule, Table, Div, Null>;

struct Block : BlockVariant {
  using BlockVariant::BlockVariant;
  using BlockVariant::operator=;
  // Defined below, once every type it compares is complete.
  bool operator==(const Block& other) const;
};

// ---- Metadata values, in ordinal order ----

// Keys iterate in ascending byte order (std::string compares as unsigned bytes).
using MetaMapEntries = std::map<std::string, Box<MetaValue>>;

struct MetaMap {
  MetaMapEntries entries;
  bool operator==(const MetaMap&) const = default;
};
struct MetaList {
  std::vector<MetaValue> items;
  bool operator==(const MetaList&) const = default;
};
struct MetaBool {
  bool value = false;
  bool operator==(const MetaBool&) const = default;
};
struct MetaString {
  std::string text;
  bool operator==(const MetaString&) const = default;
};
struct MetaInlines {
  Inlines content;
  bool operator==(const MetaInlines&) const = default;
};
struct MetaBlocks {
  Blocks content;
  bool operator==(const MetaBlocks&) const = default;
};

using MetaVariant = std::variant<MetaMap, MetaList, MetaBool, MetaString, MetaInlines, MetaBlocks>;

struct MetaValue : MetaVariant {
  using MetaVariant::MetaVariant;
  using MetaVariant::operator=;
  // Defined below, once every type it compares is complete.
  bool operator==(const MetaValue& other) const;
};

using Meta = std::map<std::string, MetaValue>;

inline bool Inline::operator==(const Inline& other) const {
  return static_cast<const InlineVariant&>(*this) == static_cast<const InlineVariant&>(other);
}
inline bool Block::operator==(const Block& other) const {
  return static_cast<const BlockVariant&>(*this) == static_cast<const BlockVariant&>(other);
}
inline bool MetaValue::operator==(const MetaValue& other) const {
  return static_cast<const MetaVariant&>(*this) == static_cast<const MetaVariant&>(other);
}

}  // namespace velmora
