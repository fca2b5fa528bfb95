#include "velmora/pandoc.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "velmora/error.hpp"
#include "velmora/json.hpp"

namespace velmora {

namespace {

// ---- Names of the variants, in ordinal order ----

constexpr std::array<std::string_view, 6> META_NAMES = {"MetaMap",    "MetaList",    "MetaBool",
                                                        "MetaString", "MetaInlines", "MetaBlocks"};
constexpr std::array<std::string_view, 14> BLOCK_NAMES = {
    "Plain",       "Para",       "LineBlock",      "CodeBlock", "RawBlock",       "BlockQuote",
    "OrderedList", "BulletList", "DefinitionList", "Header",    "HorizontalRule", "Table",
    "Div",         "Null"};
constexpr std::array<std::string_view, 19> INLINE_NAMES = {
    "Str",       "Emph", "Strong", "Strikeout", "Superscript", "Subscript", "SmallCaps",
    "Quoted",    "Cite", "Code",   "Space",     "SoftBreak",   "LineBreak", "Math",
    "RawInline", "Link", "Image",  "Note",      "Span"};
constexpr std::array<std::string_view, 4> ALIGNMENT_NAMES = {"AlignLeft", "AlignRight",
                                                             "AlignCenter", "AlignDefault"};
constexpr std::array<std::string_view, 7> LIST_NUMBER_STYLE_NAMES = {
    "DefaultStyle", "Example", "Decimal", "LowerRoman", "UpperRoman", "LowerAlpha", "UpperAlpha"};
constexpr std::array<std::string_view, 4> LIST_NUMBER_DELIM_NAMES = {"DefaultDelim", "Period",
                                                                     "OneParen", "TwoParens"};
constexpr std::array<std::string_view, 2> QUOTE_TYPE_NAMES = {"SingleQuote", "DoubleQuote"};
constexpr std::array<std::string_view, 2> MATH_TYPE_NAMES = {"DisplayMath", "InlineMath"};
constexpr std::array<std::string_view, 3> CITATION_MODE_NAMES = {"AuthorInText", "SuppressAuthor",
                                                                 "NormalCitation"};

static_assert(META_NAMES.size() == std::variant_size_v<MetaVariant>);
static_assert(BLOCK_NAMES.size() == std::variant_size_v<BlockVariant>);
static_assert(INLINE_NAMES.size() == std::variant_size_v<InlineVariant>);

// The type a value is written or read as.
template <typename T>
struct As {};

constexpr const auto& names_of(As<Alignment>) {
  return ALIGNMENT_NAMES;
}
constexpr const auto& names_of(As<ListNumberStyle>) {
  return LIST_NUMBER_STYLE_NAMES;
}
constexpr const auto& names_of(As<ListNumberDelim>) {
  return LIST_NUMBER_DELIM_NAMES;
}
constexpr const auto& names_of(As<QuoteType>) {
  return QUOTE_TYPE_NAMES;
}
constexpr const auto& names_of(As<MathType>) {
  return MATH_TYPE_NAMES;
}
constexpr const auto& names_of(As<CitationMode>) {
  return CITATION_MODE_NAMES;
}

template <typename E>
std::string_view name_of(E value) {
  return names_of(As<E>{})[static_cast<std::size_t>(value)];
}

template <typename T>
constexpr bool is_unit_variant =
    std::is_same_v<T, Space> || std::is_same_v<T, SoftBreak> || std::is_same_v<T, LineBreak> ||
    std::is_same_v<T, HorizontalRule> || std::is_same_v<T, Null>;

// ---- Writing ----

// Writes the compact JSON form into one growing buffer.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void document(const Pandoc& doc) {
    out_ += "{\"meta\":";
    meta_map(doc.meta);
    out_ += ",\"blocks\":";
    blocks(doc.blocks);
    out_ += ",\"pandoc-api-version\":[";
    for (std::size_t i = 0; i < doc.pandoc_api_version.size(); ++i) {
      if (i) out_ += ',';
      integer(doc.pandoc_api_version[i]);
    }
    out_ += "]}";
  }

  void single_block(const Block& value) { block(value); }

 private:
  std::string& out_;

  void text(std::string_view s) { json::append_string(out_, s); }

  template <typename T>
  void integer(T n) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out_.append(buffer, result.ptr);
  }

  template <typename List, typename F>
  void list(const List& items, F&& write_item) {
    out_ += '[';
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_ += ',';
      first = false;
      write_item(item);
    }
    out_ += ']';
  }

  template <typename E>
  void enumeration(E value) {
    out_ += "{\"t\":\"";
    out_ += name_of(value);
    out_ += "\"}";
  }

  template <typename Map>
  void meta_map(const Map& map) {
    out_ += '{';
    bool first = true;
    for (const auto& [key, value] : map) {
      if (!first) out_ += ',';
      first = false;
      text(key);
      out_ += ':';
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>, MetaValue>) {
        meta(value);
      } else {
        meta(*value);
      }
    }
    out_ += '}';
  }

  template <typename T>
  void tagged(std::string_view name, const T& value) {
    out_ += "{\"t\":\"";
    out_ += name;
    out_ += '"';
    if constexpr (!is_unit_variant<T>) {
      out_ += ",\"c\":";
      content(value);
    }
    out_ += '}';
  }

  void meta(const MetaValue& value) {
    std::visit([&](const auto& v) { tagged(META_NAMES[value.index()], v); }, value);
  }
  void block(const Block& value) {
    std::visit([&](const auto& v) { tagged(BLOCK_NAMES[value.index()], v); }, value);
  }
  void inline_(const Inline& value) {
    std::visit([&](const auto& v) { tagged(INLINE_NAMES[value.index()], v); }, value);
  }
  void inlines(const Inlines& items) {
    list(items, [&](const Inline& i) { inline_(i); });
  }
  void blocks(const Blocks& items) {
    list(items, [&](const Block& b) { block(b); });
  }
  void block_lists(const std::vector<Blocks>& items) {
    list(items, [&](const Blocks& b) { blocks(b); });
  }

  void attr(const Attr& a) {
    out_ += '[';
    text(a.identifier);
    out_ += ',';
    list(a.classes, [&](const std::string& c) { text(c); });
    out_ += ',';
    list(a.attributes, [&](const auto& pair) {
      out_ += '[';
      text(pair.first);
      out_ += ',';
      text(pair.second);
      out_ += ']';
    });
    out_ += ']';
  }

  void target(const Target& t) {
    out_ += '[';
    text(t.url);
    out_ += ',';
    text(t.title);
    out_ += ']';
  }

  void citation(const Citation& c) {
    out_ += "{\"citationId\":";
    text(c.citationId);
    out_ += ",\"citationPrefix\":";
    inlines(c.citationPrefix);
    out_ += ",\"citationSuffix\":";
    inlines(c.citationSuffix);
    out_ += ",\"citationMode\":";
    enumeration(c.citationMode);
    out_ += ",\"citationNoteNum\":";
    integer(c.citationNoteNum);
    out_ += ",\"citationHash\":";
    integer(c.citationHash);
    out_ += '}';
  }

  // Writes an array of the given parts, each written by its own call.
  template <typename... Parts>
  void tuple(Parts&&... parts) {
    out_ += '[';
    bool first = true;
    (
        [&] {
          if (!first) out_ += ',';
          first = false;
          parts();
        }(),
        ...);
    out_ += ']';
  }

  // Content of each variant.
  void content(const MetaMap& v) { meta_map(v.entries); }
  void content(const MetaList& v) {
    list(v.items, [&](const MetaValue& m) { meta(m); });
  }
  void content(const MetaBool& v) { out_ += v.value ? "true" : "false"; }
  void content(const MetaString& v) { text(v.text); }
  void content(const MetaInlines& v) { inlines(v.content); }
  void content(const MetaBlocks& v) { blocks(v.content); }

  void content(const Plain& v) { inlines(v.content); }
  void content(const Para& v) { inlines(v.content); }
  void content(const LineBlock& v) {
    list(v.lines, [&](const Inlines& line) { inlines(line); });
  }
  void content(const CodeBlock& v) {
    tuple([&] { attr(v.attr); }, [&] { text(v.text); });
  }
  void content(const RawBlock& v) {
    tuple([&] { text(v.format); }, [&] { text(v.text); });
  }
  void content(const BlockQuote& v) { blocks(v.content); }
  void content(const OrderedList& v) {
    tuple(
        [&] {
          tuple([&] { integer(v.attributes.start); }, [&] { enumeration(v.attributes.style); },
                [&] { enumeration(v.attributes.delimiter); });
        },
        [&] { block_lists(v.items); });
  }
  void content(const BulletList& v) { block_lists(v.items); }
  void content(const DefinitionList& v) {
    list(v.items, [&](const Definition& d) {
      tuple([&] { inlines(d.term); }, [&] { block_lists(d.definitions); });
    });
  }
  void content(const Header& v) {
    tuple([&] { integer(v.level); }, [&] { attr(v.attr); }, [&] { inlines(v.content); });
  }
  void content(const Table& v) {
    tuple([&] { inlines(v.caption); },
          [&] { list(v.alignments, [&](Alignment a) { enumeration(a); }); },
          [&] { list(v.widths, [&](double w) { json::append_double(out_, w); }); },
          [&] { block_lists(v.header); },
          [&] { list(v.rows, [&](const Row& row) { block_lists(row); }); });
  }
  void content(const Div& v) {
    tuple([&] { attr(v.attr); }, [&] { blocks(v.content); });
  }

  void content(const Str& v) { text(v.text); }
  void content(const Emph& v) { inlines(v.content); }
  void content(const Strong& v) { inlines(v.content); }
  void content(const Strikeout& v) { inlines(v.content); }
  void content(const Superscript& v) { inlines(v.content); }
  void content(const Subscript& v) { inlines(v.content); }
  void content(const SmallCaps& v) { inlines(v.content); }
  void content(const Quoted& v) {
    tuple([&] { enumeration(v.quote_type); }, [&] { inlines(v.content); });
  }
  void content(const Cite& v) {
    tuple([&] { list(v.citations, [&](const Citation& c) { citation(c); }); },
          [&] { inlines(v.content); });
  }
  void content(const Code& v) {
    tuple([&] { attr(*v.attr); }, [&] { text(v.text); });
  }
  void content(const Math& v) {
    tuple([&] { enumeration(v.math_type); }, [&] { text(v.text); });
  }
  void content(const RawInline& v) {
    tuple([&] { text(v.format); }, [&] { text(v.text); });
  }
  void content(const Link& v) {
    tuple([&] { attr(*v.attr); }, [&] { inlines(v.content); }, [&] { target(*v.target); });
  }
  void content(const Image& v) {
    tuple([&] { attr(*v.attr); }, [&] { inlines(v.content); }, [&] { target(*v.target); });
  }
  void content(const Note& v) { blocks(v.content); }
  void content(const Span& v) {
    tuple([&] { attr(*v.attr); }, [&] { inlines(v.content); });
  }
};

// ---- Decoding ----
//
// The typed decoding reads the generic value in the order in which its
// normalised (pretty, member-sorted) text presents it, and fails exactly as a
// reader of that text would. Two modes matter:
// - Direct: the value is read straight from the text. A failure is placed
//   in the text at once (just after a scalar, just before a container, at an
//   offending byte, after a closing brace).
// - Buffered: the "c" member of a tagged object comes before its "t" member,
//   so it is taken whole before the variant is known and decoded afterwards.
//   Failures found there have no place of their own; they get the place the
//   reader has in the enclosing object read directly.
// A failure's place is kept as a value of the tree plus a side of it, and
// turned into a line and column only when the message is made.

using json::Array;
using json::Object;
using json::Value;

enum class Mode { Direct, Buffered };

enum class Side { After, Before, At, AfterName };

struct Anchor {
  const Value* value;  // for AfterName: the member's value
  Side side;
};

struct DecodeError {
  std::string message;
  std::optional<Anchor> anchor;
};

[[noreturn]] void fail(Mode mode, std::string message, const Value& where, Side side) {
  DecodeError error{std::move(message), std::nullopt};
  if (mode == Mode::Direct) error.anchor = Anchor{&where, side};
  throw error;
}

// A failure that takes its place from the enclosing container.
[[noreturn]] void fail_unplaced(std::string message) {
  throw DecodeError{std::move(message), std::nullopt};
}

bool is_container(const Value& v) {
  return v.kind() == Value::Kind::Array || v.kind() == Value::Kind::Object;
}

[[noreturn]] void invalid_type(const Value& v, Mode mode, std::string_view expected) {
  fail(mode,
       "invalid type: " + json::describe_value(v, json::Spelling::Diagnostic) + ", expected " +
           std::string(expected),
       v, is_container(v) ? Side::Before : Side::After);
}

// Where a failure without a place ends up when it leaves child `index` of a
// container read directly: the place of the reader once it has checked for
// the container's end. After the last child that check consumes the closing
// bracket or brace. After another child of an object it stops before the
// comma; after another child of an array it consumes the comma and the
// line break and stops before the next element.
Anchor escape_anchor(const Value& container, std::size_t index) {
  if (const Array* items = container.get_if<Array>()) {
    if (index + 1 < items->size()) return Anchor{&(*items)[index + 1], Side::Before};
  } else if (const Object* object = container.get_if<Object>()) {
    if (index + 1 < object->size()) return Anchor{&(*object)[index].value, Side::After};
  }
  return Anchor{&container, Side::After};
}

// Decodes child `index` of a container, placing a failure that has no place
// yet when the container is read directly.
template <typename F>
decltype(auto) child(Mode mode, const Value& container, std::size_t index, F&& decode) {
  if (mode == Mode::Buffered) return decode();
  try {
    return decode();
  } catch (DecodeError& error) {
    if (!error.anchor) error.anchor = escape_anchor(container, index);
    throw;
  }
}

// ---- Scalars ----

std::string text(const Value& v, Mode mode) {
  if (const auto* s = v.get_if<std::string>()) return *s;
  invalid_type(v, mode, "a string");
}

bool boolean(const Value& v, Mode mode) {
  if (const auto* b = v.get_if<bool>()) return *b;
  invalid_type(v, mode, "a boolean");
}

std::int64_t i64(const Value& v, Mode mode) {
  if (const auto* n = v.get_if<std::uint64_t>()) {
    if (*n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      fail(mode, "invalid value: integer `" + std::to_string(*n) + "`, expected i64", v,
           Side::After);
    }
    return static_cast<std::int64_t>(*n);
  }
  if (const auto* n = v.get_if<std::int64_t>()) return *n;
  invalid_type(v, mode, "i64");
}

std::uint32_t u32(const Value& v, Mode mode) {
  if (const auto* n = v.get_if<std::uint64_t>()) {
    if (*n > std::numeric_limits<std::uint32_t>::max()) {
      fail(mode, "invalid value: integer `" + std::to_string(*n) + "`, expected u32", v,
           Side::After);
    }
    return static_cast<std::uint32_t>(*n);
  }
  if (const auto* n = v.get_if<std::int64_t>()) {
    fail(mode, "invalid value: integer `" + std::to_string(*n) + "`, expected u32", v, Side::After);
  }
  invalid_type(v, mode, "u32");
}

double f64(const Value& v, Mode mode) {
  if (const auto* n = v.get_if<std::uint64_t>()) return static_cast<double>(*n);
  if (const auto* n = v.get_if<std::int64_t>()) return static_cast<double>(*n);
  if (const auto* n = v.get_if<double>()) return *n;
  invalid_type(v, mode, "f64");
}

// ---- Lists and fixed-size arrays ----

template <typename F>
auto sequence(const Value& v, Mode mode, F&& element) {
  using T = decltype(element(v, mode));
  const Array* items = v.get_if<Array>();
  if (!items) invalid_type(v, mode, "a sequence");
  std::vector<T> out;
  out.reserve(items->size());
  for (std::size_t i = 0; i < items->size(); ++i) {
    const Value& item = (*items)[i];
    out.push_back(child(mode, v, i, [&] { return element(item, mode); }));
  }
  return out;
}

// Fails when an array of a fixed size holds more than `size` elements.
void no_more_than(const Array& items, Mode mode, std::size_t size) {
  if (items.size() <= size) return;
  if (mode == Mode::Buffered) {
    fail_unplaced("invalid length " + std::to_string(items.size()) + ", expected " +
                  std::to_string(size) + " elements in sequence");
  }
  fail(mode, "trailing characters", items[size], Side::At);
}

// Reads the elements of an array of a fixed size N one by one. `fewer`
// gives the expectation named when elements are missing.
template <typename Fewer>
class Fixed {
 public:
  Fixed(const Array& items, const Value& v, Mode mode, std::size_t size, Fewer fewer)
      : items_(items), value_(v), mode_(mode), size_(size), fewer_(std::move(fewer)) {}

  template <typename F>
  auto next(F&& decode) {
    if (index_ == items_.size()) {
      fail(mode_, "invalid length " + std::to_string(index_) + ", expected " + fewer_(), value_,
           Side::After);
    }
    std::size_t index = index_++;
    return child(mode_, value_, index, [&] { return decode(items_[index], mode_); });
  }

  // Fails when the array holds more than N elements.
  void finish() const { no_more_than(items_, mode_, size_); }

 private:
  const Array& items_;
  const Value& value_;
  Mode mode_;
  std::size_t size_;
  Fewer fewer_;
  std::size_t index_ = 0;
};

// Decodes the array `items` of the value `v`, of a fixed size, with
// `build(reader)`.
template <typename Fewer, typename Build>
auto fixed(const Array& items, const Value& v, Mode mode, std::size_t size, Fewer fewer,
           Build&& build) {
  Fixed reader(items, v, mode, size, std::move(fewer));
  auto result = build(reader);
  reader.finish();
  return result;
}

// Decodes an anonymous tuple of N elements with `build(reader)`.
template <typename Build>
auto tuple(const Value& v, Mode mode, std::size_t size, Build&& build) {
  auto expectation = [size] { return "a tuple of size " + std::to_string(size); };
  const Array* items = v.get_if<Array>();
  if (!items) invalid_type(v, mode, expectation());
  return fixed(*items, v, mode, size, expectation, build);
}

// ---- Enumerations and tags ----

template <std::size_t N>
std::string expected_names(const std::array<std::string_view, N>& names) {
  std::string out = N == 2 ? "" : "one of ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += N == 2 ? " or " : ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

template <std::size_t N>
std::size_t variant_by_name(std::string_view name, Mode mode,
                            const std::array<std::string_view, N>& names, const Value& where,
                            Side side) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  fail(mode, "unknown variant `" + std::string(name) + "`, expected " + expected_names(names),
       where, side);
}

// A variant named by a string or, when buffered, by its position.
template <std::size_t N>
std::size_t variant_identifier(const Value& v, Mode mode,
                               const std::array<std::string_view, N>& names) {
  if (const auto* s = v.get_if<std::string>()) {
    return variant_by_name(*s, mode, names, v, Side::After);
  }
  if (const auto* n = v.get_if<std::uint64_t>(); n && mode == Mode::Buffered) {
    if (*n < N) return static_cast<std::size_t>(*n);
    fail_unplaced("invalid value: integer `" + std::to_string(*n) +
                  "`, expected variant index 0 <= i < " + std::to_string(N));
  }
  invalid_type(v, mode, "variant identifier");
}

// The "t" member of a tagged object: a variant name, or an object whose one
// member names the variant and holds nothing.
template <std::size_t N>
std::size_t tag(const Value& t, Mode mode, const std::array<std::string_view, N>& names) {
  if (const auto* s = t.get_if<std::string>()) {
    return variant_by_name(*s, mode, names, t, Side::After);
  }
  const Object* object = t.get_if<Object>();
  if (mode == Mode::Direct) {
    if (!object) fail(mode, "expected value", t, Side::At);
    // "{}": the reader stops at the closing brace, looking for a name.
    if (object->empty()) fail(mode, "expected value", t, Side::After);
    const json::Member& member = (*object)[0];
    std::size_t index = variant_by_name(member.name, mode, names, member.value, Side::AfterName);
    if (member.value.kind() != Value::Kind::Null) invalid_type(member.value, mode, "unit");
    if (object->size() > 1) fail(mode, "expected value", member.value, Side::After);
    return index;
  }
  if (!object) invalid_type(t, mode, "string or map");
  if (object->size() != 1) fail_unplaced("invalid value: map, expected map with a single key");
  const json::Member& member = (*object)[0];
  std::size_t index = variant_by_name(member.name, mode, names, member.value, Side::AfterName);
  const Object* inner = member.value.get_if<Object>();
  if (member.value.kind() != Value::Kind::Null && !(inner && inner->empty())) {
    invalid_type(member.value, mode, "unit");
  }
  return index;
}

// A value enumeration: an object whose "t" member names the value (other
// members ignored), or an array holding just the name.
template <typename E, std::size_t N>
E enumeration(const Value& v, Mode mode, const std::array<std::string_view, N>& names,
              std::string_view type) {
  if (const Object* object = v.get_if<Object>()) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < object->size(); ++i) {
      const json::Member& member = (*object)[i];
      if (member.name != "t") continue;
      index = child(mode, v, i, [&] { return variant_identifier(member.value, mode, names); });
    }
    if (!index) fail(mode, "missing field `t`", v, Side::After);
    return static_cast<E>(*index);
  }
  if (const Array* items = v.get_if<Array>()) {
    if (items->empty()) fail(mode, "missing field `t`", v, Side::After);
    std::size_t index =
        child(mode, v, 0, [&] { return variant_identifier((*items)[0], mode, names); });
    // The rest is checked after the array has been read, so the failure
    // takes the place of the enclosing container.
    if (items->size() > 1) {
      fail_unplaced("invalid length " + std::to_string(items->size() - 1) +
                    ", expected 0 elements in sequence");
    }
    return static_cast<E>(index);
  }
  invalid_type(v, mode, "internally tagged enum " + std::string(type));
}

Alignment alignment(const Value& v, Mode mode) {
  return enumeration<Alignment>(v, mode, ALIGNMENT_NAMES, "Alignment");
}
ListNumberStyle list_number_style(const Value& v, Mode mode) {
  return enumeration<ListNumberStyle>(v, mode, LIST_NUMBER_STYLE_NAMES, "ListNumberStyle");
}
ListNumberDelim list_number_delim(const Value& v, Mode mode) {
  return enumeration<ListNumberDelim>(v, mode, LIST_NUMBER_DELIM_NAMES, "ListNumberDelim");
}
QuoteType quote_type(const Value& v, Mode mode) {
  return enumeration<QuoteType>(v, mode, QUOTE_TYPE_NAMES, "QuoteType");
}
MathType math_type(const Value& v, Mode mode) {
  return enumeration<MathType>(v, mode, MATH_TYPE_NAMES, "MathType");
}
CitationMode citation_mode(const Value& v, Mode mode) {
  return enumeration<CitationMode>(v, mode, CITATION_MODE_NAMES, "CitationMode");
}

// ---- Tagged values ----

Block block(const Value& v, Mode mode);
Inline inline_(const Value& v, Mode mode);
MetaValue meta_value(const Value& v, Mode mode);

Inlines inlines(const Value& v, Mode mode) {
  return sequence(v, mode, inline_);
}
Blocks blocks(const Value& v, Mode mode) {
  return sequence(v, mode, block);
}
std::vector<Blocks> block_lists(const Value& v, Mode mode) {
  return sequence(v, mode, blocks);
}

Attr attr(const Value& v, Mode mode) {
  return tuple(v, mode, 3, [](auto& r) {
    return Attr{r.next(text), r.next([](const Value& c, Mode m) { return sequence(c, m, text); }),
                r.next([](const Value& a, Mode m) {
                  return sequence(a, m, [](const Value& p, Mode pm) {
                    return tuple(p, pm, 2, [](auto& pr) {
                      return std::pair<std::string, std::string>{pr.next(text), pr.next(text)};
                    });
                  });
                })};
  });
}

Target target(const Value& v, Mode mode) {
  return tuple(v, mode, 2, [](auto& r) { return Target{r.next(text), r.next(text)}; });
}

ListAttributes list_attributes(const Value& v, Mode mode) {
  return tuple(v, mode, 3, [](auto& r) {
    return ListAttributes{r.next(i64), r.next(list_number_style), r.next(list_number_delim)};
  });
}

Definition definition(const Value& v, Mode mode) {
  return tuple(v, mode, 2, [](auto& r) {
    return Definition{r.next(inlines), r.next(block_lists)};
  });
}

Citation citation(const Value& v, Mode mode) {
  if (const Object* object = v.get_if<Object>()) {
    std::optional<std::string> id;
    std::optional<Inlines> prefix, suffix;
    std::optional<CitationMode> citation_mode_;
    std::optional<std::int64_t> note_num, hash;
    for (std::size_t i = 0; i < object->size(); ++i) {
      const json::Member& member = (*object)[i];
      auto read = [&](auto& field, auto decode) {
        field = child(mode, v, i, [&] { return decode(member.value, mode); });
      };
      const std::string& name = member.name;
      if (name == "citationId") {
        read(id, text);
      } else if (name == "citationPrefix") {
        read(prefix, inlines);
      } else if (name == "citationSuffix") {
        read(suffix, inlines);
      } else if (name == "citationMode") {
        read(citation_mode_, citation_mode);
      } else if (name == "citationNoteNum") {
        read(note_num, i64);
      } else if (name == "citationHash") {
        read(hash, i64);
      }
    }
    auto require = [&](auto& field, std::string_view name) {
      if (!field) fail(mode, "missing field `" + std::string(name) + "`", v, Side::After);
      return std::move(*field);
    };
    Citation c;
    c.citationId = require(id, "citationId");
    c.citationPrefix = require(prefix, "citationPrefix");
    c.citationSuffix = require(suffix, "citationSuffix");
    c.citationMode = require(citation_mode_, "citationMode");
    c.citationNoteNum = require(note_num, "citationNoteNum");
    c.citationHash = require(hash, "citationHash");
    return c;
  }
  if (const Array* items = v.get_if<Array>()) {
    return fixed(
        *items, v, mode, 6, [] { return std::string("struct Citation with 6 elements"); },
        [](auto& r) {
          return Citation{r.next(text),          r.next(inlines), r.next(inlines),
                          r.next(citation_mode), r.next(i64),     r.next(i64)};
        });
  }
  invalid_type(v, mode, "struct Citation");
}

// How one tagged type decodes: its name, its variant names and the content
// of each variant.
struct BlockForm {
  using Type = Block;
  static constexpr std::string_view name = "Block";
  static constexpr const auto& names = BLOCK_NAMES;
};
struct InlineForm {
  using Type = Inline;
  static constexpr std::string_view name = "Inline";
  static constexpr const auto& names = INLINE_NAMES;
};
struct MetaForm {
  using Type = MetaValue;
  static constexpr std::string_view name = "MetaValue";
  static constexpr const auto& names = META_NAMES;
};

template <typename Form>
std::string variant_title(std::size_t index) {
  return std::string(Form::name) + "::" + std::string(Form::names[index]);
}

// Decodes the content of a variant with several fields, an array of `size`.
template <typename Form, typename Build>
auto tuple_variant(std::size_t index, const Value& c, Mode mode, std::size_t size, Build&& build) {
  const Array* items = c.get_if<Array>();
  if (!items) invalid_type(c, mode, "tuple variant " + variant_title<Form>(index));
  return fixed(
      *items, c, mode, size,
      [index, size] {
        return "tuple variant " + variant_title<Form>(index) + " with " + std::to_string(size) +
               " elements";
      },
      build);
}

// The content of a variant without payload: absent or null.
template <typename Form, typename T>
T unit(std::size_t index, const Value* c, Mode mode) {
  if (c && c->kind() != Value::Kind::Null) {
    invalid_type(*c, mode, "unit variant " + variant_title<Form>(index));
  }
  return T{};
}

template <typename Map>
Map meta_map(const Value& v, Mode mode) {
  const Object* object = v.get_if<Object>();
  if (!object) invalid_type(v, mode, "a map");
  Map out;
  for (std::size_t i = 0; i < object->size(); ++i) {
    const json::Member& member = (*object)[i];
    out.emplace_hint(out.end(), member.name,
                     child(mode, v, i, [&] { return meta_value(member.value, mode); }));
  }
  return out;
}

bool is_unit(BlockForm, std::size_t index) {
  return index == 10 || index == 13;
}
bool is_unit(InlineForm, std::size_t index) {
  return index >= 10 && index <= 12;
}
bool is_unit(MetaForm, std::size_t) {
  return false;
}

// Decodes the content `c` (nullptr when absent) of variant `index`.
MetaValue content(MetaForm, std::size_t index, const Value* c, Mode mode) {
  switch (index) {
    case 0:
      return MetaMap{meta_map<MetaMapEntries>(*c, mode)};
    case 1:
      return MetaList{sequence(*c, mode, meta_value)};
    case 2:
      return MetaBool{boolean(*c, mode)};
    case 3:
      return MetaString{text(*c, mode)};
    case 4:
      return MetaInlines{inlines(*c, mode)};
    default:
      return MetaBlocks{blocks(*c, mode)};
  }
}

Block content(BlockForm, std::size_t index, const Value* c, Mode mode) {
  using F = BlockForm;
  switch (index) {
    case 0:
      return Plain{inlines(*c, mode)};
    case 1:
      return Para{inlines(*c, mode)};
    case 2:
      return LineBlock{sequence(*c, mode, inlines)};
    case 3:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return CodeBlock{r.next(attr), r.next(text)};
      });
    case 4:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return RawBlock{r.next(text), r.next(text)};
      });
    case 5:
      return BlockQuote{blocks(*c, mode)};
    case 6:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return OrderedList{r.next(list_attributes), r.next(block_lists)};
      });
    case 7:
      return BulletList{block_lists(*c, mode)};
    case 8:
      return DefinitionList{sequence(*c, mode, definition)};
    case 9:
      return tuple_variant<F>(index, *c, mode, 3, [](auto& r) {
        return Header{r.next(i64), r.next(attr), r.next(inlines)};
      });
    case 10:
      return unit<F, HorizontalRule>(index, c, mode);
    case 11:
      return tuple_variant<F>(index, *c, mode, 5, [](auto& r) {
        return Table{
            r.next(inlines),
            r.next([](const Value& a, Mode m) { return sequence(a, m, alignment); }),
            r.next([](const Value& w, Mode m) { return sequence(w, m, f64); }), r.next(block_lists),
            r.next([](const Value& rows, Mode m) { return sequence(rows, m, block_lists); })};
      });
    case 12:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return Div{r.next(attr), r.next(blocks)};
      });
    default:
      return unit<F, Null>(index, c, mode);
  }
}

Inline content(InlineForm, std::size_t index, const Value* c, Mode mode) {
  using F = InlineForm;
  switch (index) {
    case 0:
      return Str{text(*c, mode)};
    case 1:
      return Emph{inlines(*c, mode)};
    case 2:
      return Strong{inlines(*c, mode)};
    case 3:
      return Strikeout{inlines(*c, mode)};
    case 4:
      return Superscript{inlines(*c, mode)};
    case 5:
      return Subscript{inlines(*c, mode)};
    case 6:
      return SmallCaps{inlines(*c, mode)};
    case 7:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return Quoted{r.next(quote_type), r.next(inlines)};
      });
    case 8:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return Cite{r.next([](const Value& cs, Mode m) { return sequence(cs, m, citation); }),
                    r.next(inlines)};
      });
    case 9:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return Code{r.next(attr), r.next(text)};
      });
    case 10:
      return unit<F, Space>(index, c, mode);
    case 11:
      return unit<F, SoftBreak>(index, c, mode);
    case 12:
      return unit<F, LineBreak>(index, c, mode);
    case 13:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return Math{r.next(math_type), r.next(text)};
      });
    case 14:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return RawInline{r.next(text), r.next(text)};
      });
    case 15:
      return tuple_variant<F>(index, *c, mode, 3, [](auto& r) {
        return Link{r.next(attr), r.next(inlines), r.next(target)};
      });
    case 16:
      return tuple_variant<F>(index, *c, mode, 3, [](auto& r) {
        return Image{r.next(attr), r.next(inlines), r.next(target)};
      });
    case 17:
      return Note{blocks(*c, mode)};
    default:
      return tuple_variant<F>(index, *c, mode, 2, [](auto& r) {
        return Span{r.next(attr), r.next(inlines)};
      });
  }
}

// A tagged value: {"t": name, "c": content} with members in any order, or
// [name, content].
template <typename Form>
typename Form::Type tagged(const Value& v, Mode mode) {
  if (const Object* object = v.get_if<Object>()) {
    const Value* c = nullptr;
    const Value* t = nullptr;
    std::size_t t_index = 0;
    for (std::size_t i = 0; i < object->size(); ++i) {
      const json::Member& member = (*object)[i];
      if (member.name == "c") c = &member.value;
      if (member.name == "t") {
        t = &member.value;
        t_index = i;
      }
    }
    if (!t) fail(mode, "missing field `t`", v, Side::After);
    std::size_t index = tag(*t, mode, Form::names);
    if (c) {
      // The content was taken whole before the tag; it is decoded now, right
      // after the tag's value.
      return child(mode, v, t_index, [&] { return content(Form{}, index, c, Mode::Buffered); });
    }
    if (!is_unit(Form{}, index)) fail(mode, "missing field `c`", v, Side::After);
    return content(Form{}, index, nullptr, mode);
  }
  if (const Array* items = v.get_if<Array>()) {
    auto fewer = [&](std::size_t count) {
      fail(mode,
           "invalid length " + std::to_string(count) + ", expected adjacently tagged enum " +
               std::string(Form::name),
           v, Side::After);
    };
    if (items->empty()) fewer(0);
    const Value& name = (*items)[0];
    std::size_t index =
        child(mode, v, 0, [&] { return variant_identifier(name, mode, Form::names); });
    if (items->size() == 1) fewer(1);
    const Value& c = (*items)[1];
    auto result = child(mode, v, 1, [&] { return content(Form{}, index, &c, mode); });
    no_more_than(*items, mode, 2);
    return result;
  }
  invalid_type(v, mode, "adjacently tagged enum " + std::string(Form::name));
}

Block block(const Value& v, Mode mode) {
  return tagged<BlockForm>(v, mode);
}
Inline inline_(const Value& v, Mode mode) {
  return tagged<InlineForm>(v, mode);
}
MetaValue meta_value(const Value& v, Mode mode) {
  return tagged<MetaForm>(v, mode);
}

// The document object, read directly.
Pandoc document(const Value& root) {
  const Mode mode = Mode::Direct;
  const Object& object = *root.get_if<Object>();
  std::optional<Meta> meta;
  std::optional<Blocks> blocks_;
  std::optional<std::vector<std::uint32_t>> version;
  for (std::size_t i = 0; i < object.size(); ++i) {
    const json::Member& member = object[i];
    const Value& value = member.value;
    if (member.name == "meta") {
      meta = child(mode, root, i, [&] { return meta_map<Meta>(value, mode); });
    } else if (member.name == "blocks") {
      blocks_ = child(mode, root, i, [&] { return blocks(value, mode); });
    } else if (member.name == "pandoc-api-version") {
      version = child(mode, root, i, [&] { return sequence(value, mode, u32); });
    }
  }
  if (!meta) fail(mode, "missing field `meta`", root, Side::After);
  if (!blocks_) fail(mode, "missing field `blocks`", root, Side::After);
  if (!version) fail(mode, "missing field `pandoc-api-version`", root, Side::After);
  return Pandoc{std::move(*meta), std::move(*blocks_), std::move(*version)};
}

// ---- Failure messages ----

// The failure message embeds at most this much of the normalised text.
constexpr std::size_t EMBEDDED_TEXT_LIMIT = 65536;

std::string embedded_text(const std::string& pretty) {
  if (pretty.size() <= EMBEDDED_TEXT_LIMIT) return pretty;
  std::size_t cut = EMBEDDED_TEXT_LIMIT;
  while (cut > 0 && (static_cast<unsigned char>(pretty[cut]) & 0xC0) == 0x80) --cut;
  return pretty.substr(0, cut) + "\n\u2026 (normalised text cut at " + std::to_string(cut) +
         " bytes of " + std::to_string(pretty.size()) + ")";
}

std::string decoding_failure(const Value& root, const DecodeError& error) {
  Anchor anchor = error.anchor.value_or(Anchor{&root, Side::After});
  json::Extent extent;
  std::string pretty = json::write_pretty(root, anchor.value, &extent);
  std::size_t offset = 0;
  switch (anchor.side) {
    case Side::After:
      offset = extent.end;
      break;
    case Side::Before:
      offset = extent.begin;
      break;
    case Side::At:
      offset = extent.begin + 1;
      break;
    case Side::AfterName:
      offset = extent.begin - 2;  // before ": "
      break;
  }
  return "json is not in the pandoc format: " +
         json::describe_error(error.message, json::position_of(pretty, offset)) + "\n" +
         embedded_text(pretty);
}

bool supported_version(const std::vector<std::uint32_t>& version) {
  return version.size() >= 2 && version[0] == 1 && version[1] >= 17 && version[1] <= 20;
}

// ---- Reading in one pass ----
//
// A document is decoded straight from the token stream, without a generic
// value. This decoder accepts only what the decoding above accepts and builds
// the same document from it; at anything else -- a failure of any kind, or a
// shape too rare to deserve a path of its own (a tagged object with "t" or
// "c" twice) -- it gives up, and from_json reads the text again through the
// generic value, which finds the exact failure text and place. So the modes
// matter here only for what they accept (variant positions and tag objects
// with an empty value are accepted only when buffered).

// Thrown when the one-pass decoding gives up.
struct GiveUp {};

[[noreturn]] void give_up() {
  throw GiveUp{};
}

// Applies a decoding of the generic value to a value taken whole.
template <typename F>
auto from_tree(F&& decode) {
  try {
    return decode();
  } catch (const DecodeError&) {
    give_up();
  }
}

// Finds a variant by its name with one or two comparisons: a small open
// addressing table keyed on the length and the first and last bytes.
template <std::size_t N>
class NameTable {
 public:
  constexpr explicit NameTable(const std::array<std::string_view, N>& names) : names_(names) {
    for (std::size_t i = 0; i < N; ++i) {
      std::size_t slot = hash(names[i]);
      while (slots_[slot] != 0) slot = (slot + 1) % SLOTS;
      slots_[slot] = static_cast<std::uint8_t>(i + 1);
    }
  }

  std::size_t find(std::string_view name) const {
    if (name.empty()) give_up();
    for (std::size_t slot = hash(name); slots_[slot] != 0; slot = (slot + 1) % SLOTS) {
      if (names_[slots_[slot] - 1U] == name) return slots_[slot] - 1U;
    }
    give_up();
  }

 private:
  static constexpr std::size_t SLOTS = 64;
  static_assert(N < SLOTS / 2);

  static constexpr std::size_t hash(std::string_view s) {
    return (s.size() * 7 + static_cast<unsigned char>(s.front()) * 3 +
            static_cast<unsigned char>(s.back())) %
           SLOTS;
  }

  std::array<std::string_view, N> names_;
  std::array<std::uint8_t, SLOTS> slots_{};
};

template <const auto& Names>
inline constexpr NameTable<std::tuple_size_v<std::decay_t<decltype(Names)>>> NAME_TABLE{Names};

// Whether a member name is the one-letter name `letter` (cheaper than a
// general comparison, and "t" and "c" are most of the names read).
bool is_letter(std::string_view name, char letter) {
  return name.size() == 1 && name[0] == letter;
}

// The value of a variant without payload.
template <typename Form>
typename Form::Type unit_value(std::size_t index) {
  return content(Form{}, index, nullptr, Mode::Buffered);
}

class OnePass {
 public:
  explicit OnePass(std::string_view text) : in_(text) {}

  Pandoc document() {
    expect('{');
    in_.begin_object();
    std::optional<Meta> meta;
    std::optional<Blocks> blocks;
    std::optional<std::vector<std::uint32_t>> version;
    std::string_view name;
    while (in_.next_member(name)) {
      if (name == "meta") {
        meta = meta_map<Meta>(Mode::Direct);
      } else if (name == "blocks") {
        blocks = read<Blocks>(Mode::Direct);
      } else if (name == "pandoc-api-version") {
        version = read<std::vector<std::uint32_t>>(Mode::Direct);
      } else {
        in_.read_value();
      }
    }
    in_.finish();
    if (!meta || !blocks || !version || !supported_version(*version)) give_up();
    return Pandoc{std::move(*meta), std::move(*blocks), std::move(*version)};
  }

 private:
  json::Reader in_;
  // The items of the lists being read, one stack per item type: a list's
  // items are pushed above those of the lists that hold it and moved into a
  // vector of the exact size once it is complete.
  std::tuple<std::vector<Inline>, std::vector<Block>, std::vector<MetaValue>, std::vector<Blocks>,
             std::vector<Inlines>, std::vector<Row>, std::vector<Definition>, std::vector<Citation>,
             std::vector<std::string>, std::vector<std::pair<std::string, std::string>>,
             std::vector<Alignment>, std::vector<double>, std::vector<std::uint32_t>>
      stacks_;

  void expect(char opening) {
    if (in_.peek() != opening) give_up();
  }

  template <typename T>
  T read(Mode mode) {
    return decode(As<T>{}, mode);
  }

  // A value that is neither a string nor a container, taken whole.
  Value scalar() {
    int c = in_.peek();
    if (c == '"' || c == '[' || c == '{') give_up();
    return in_.read_value();
  }

  std::string decode(As<std::string>, Mode) {
    expect('"');
    return std::string(in_.read_string());
  }

  bool decode(As<bool>, Mode) {
    Value v = scalar();
    if (const auto* b = v.get_if<bool>()) return *b;
    give_up();
  }

  std::int64_t decode(As<std::int64_t>, Mode) {
    Value v = scalar();
    if (const auto* n = v.get_if<std::uint64_t>();
        n && *n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(*n);
    }
    if (const auto* n = v.get_if<std::int64_t>()) return *n;
    give_up();
  }

  std::uint32_t decode(As<std::uint32_t>, Mode) {
    Value v = scalar();
    if (const auto* n = v.get_if<std::uint64_t>();
        n && *n <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(*n);
    }
    give_up();
  }

  double decode(As<double>, Mode mode) {
    return from_tree([&] { return f64(scalar(), mode); });
  }

  template <typename T>
  std::vector<T> decode(As<std::vector<T>>, Mode mode) {
    expect('[');
    in_.begin_array();
    std::vector<T>& stack = std::get<std::vector<T>>(stacks_);
    std::size_t mark = stack.size();
    while (in_.next_element()) stack.push_back(read<T>(mode));
    std::vector<T> items(std::make_move_iterator(stack.begin() + static_cast<std::ptrdiff_t>(mark)),
                         std::make_move_iterator(stack.end()));
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    return items;
  }

  // An array of exactly the given fields, in order, built into a V.
  template <typename V, typename... Fields>
  V fields(Mode mode) {
    expect('[');
    in_.begin_array();
    V value{field<Fields>(mode)...};
    if (in_.next_element()) give_up();
    return value;
  }

  template <typename T>
  T field(Mode mode) {
    if (!in_.next_element()) give_up();
    return read<T>(mode);
  }

  std::pair<std::string, std::string> decode(As<std::pair<std::string, std::string>>, Mode mode) {
    return fields<std::pair<std::string, std::string>, std::string, std::string>(mode);
  }
  Attr decode(As<Attr>, Mode mode) {
    return fields<Attr, std::string, std::vector<std::string>,
                  std::vector<std::pair<std::string, std::string>>>(mode);
  }
  Target decode(As<Target>, Mode mode) { return fields<Target, std::string, std::string>(mode); }
  ListAttributes decode(As<ListAttributes>, Mode mode) {
    return fields<ListAttributes, std::int64_t, ListNumberStyle, ListNumberDelim>(mode);
  }
  Definition decode(As<Definition>, Mode mode) {
    return fields<Definition, Inlines, std::vector<Blocks>>(mode);
  }

  Citation decode(As<Citation>, Mode mode) {
    if (in_.peek() == '[') {
      return fields<Citation, std::string, Inlines, Inlines, CitationMode, std::int64_t,
                    std::int64_t>(mode);
    }
    expect('{');
    in_.begin_object();
    Citation c;
    unsigned seen = 0;
    auto take = [&](auto& field, unsigned bit) {
      field = read<std::decay_t<decltype(field)>>(mode);
      seen |= bit;
    };
    std::string_view name;
    while (in_.next_member(name)) {
      if (name == "citationId") {
        take(c.citationId, 1);
      } else if (name == "citationPrefix") {
        take(c.citationPrefix, 2);
      } else if (name == "citationSuffix") {
        take(c.citationSuffix, 4);
      } else if (name == "citationMode") {
        take(c.citationMode, 8);
      } else if (name == "citationNoteNum") {
        take(c.citationNoteNum, 16);
      } else if (name == "citationHash") {
        take(c.citationHash, 32);
      } else {
        in_.read_value();
      }
    }
    if (seen != 63) give_up();
    return c;
  }

  // A variant named by a string or, when buffered, by its position.
  template <std::size_t N>
  std::size_t identifier(const NameTable<N>& table, Mode mode) {
    int c = in_.peek();
    if (c == '"') return table.find(in_.read_string());
    if (mode == Mode::Buffered && c >= '0' && c <= '9') {
      Value v = in_.read_value();
      if (const auto* n = v.get_if<std::uint64_t>(); n && *n < N) {
        return static_cast<std::size_t>(*n);
      }
    }
    give_up();
  }

  template <typename E>
  requires std::is_enum_v<E> E decode(As<E>, Mode mode) {
    const auto& table = NAME_TABLE<names_of(As<E>{})>;
    std::optional<std::size_t> index;
    if (in_.peek() == '{') {
      in_.begin_object();
      std::string_view name;
      while (in_.next_member(name)) {
        if (is_letter(name, 't')) {
          index = identifier(table, mode);
        } else {
          in_.read_value();
        }
      }
    } else {
      expect('[');
      in_.begin_array();
      if (in_.next_element()) {
        index = identifier(table, mode);
        if (in_.next_element()) give_up();
      }
    }
    if (!index) give_up();
    return static_cast<E>(*index);
  }

  template <typename Map>
  Map meta_map(Mode mode) {
    expect('{');
    in_.begin_object();
    Map entries;
    std::string_view name;
    while (in_.next_member(name)) {
      std::string key(name);
      MetaValue value = read<MetaValue>(mode);
      // A repeated name keeps its last value.
      entries.insert_or_assign(entries.end(), std::move(key), std::move(value));
    }
    return entries;
  }

  Inline decode(As<Inline>, Mode mode) { return tagged<InlineForm>(mode); }
  Block decode(As<Block>, Mode mode) { return tagged<BlockForm>(mode); }
  MetaValue decode(As<MetaValue>, Mode mode) { return tagged<MetaForm>(mode); }

  template <typename Form>
  typename Form::Type tagged(Mode mode) {
    if (in_.peek() == '[') return tagged_array<Form>(mode);
    expect('{');
    in_.begin_object();
    std::optional<std::size_t> index;
    std::optional<Value> buffered;
    std::string_view name;
    while (in_.next_member(name)) {
      if (is_letter(name, 't')) {
        if (index) give_up();
        index = tag<Form>(mode);
      } else if (is_letter(name, 'c')) {
        if (buffered) give_up();
        if (index) return content_then_rest<Form>(*index);
        // Before the tag the variant is unknown: the content is taken whole.
        buffered = in_.read_value();
      } else {
        in_.read_value();
      }
    }
    if (!index) give_up();
    if (buffered) {
      return from_tree([&] { return content(Form{}, *index, &*buffered, Mode::Buffered); });
    }
    if (!is_unit(Form{}, *index)) give_up();
    return unit_value<Form>(*index);
  }

  // The content of a tagged object whose tag has been read, and the rest of
  // the object.
  template <typename Form>
  typename Form::Type content_then_rest(std::size_t index) {
    typename Form::Type value = content_of(Form{}, index, Mode::Buffered);
    std::string_view name;
    while (in_.next_member(name)) {
      if (is_letter(name, 't') || is_letter(name, 'c')) give_up();
      in_.read_value();
    }
    return value;
  }

  // The "t" member of a tagged object.
  template <typename Form>
  std::size_t tag(Mode mode) {
    if (in_.peek() == '"') return NAME_TABLE<Form::names>.find(in_.read_string());
    Value t = in_.read_value();
    return from_tree([&] { return velmora::tag(t, mode, Form::names); });
  }

  template <typename Form>
  typename Form::Type tagged_array(Mode mode) {
    in_.begin_array();
    if (!in_.next_element()) give_up();
    std::size_t index = identifier(NAME_TABLE<Form::names>, mode);
    if (!in_.next_element()) give_up();
    typename Form::Type value = content_of(Form{}, index, mode);
    if (in_.next_element()) give_up();
    return value;
  }

  // The content of a variant without payload: null.
  template <typename Form>
  typename Form::Type unit_content(std::size_t index) {
    if (in_.peek() != 'n') give_up();
    in_.read_value();
    return unit_value<Form>(index);
  }

  MetaValue content_of(MetaForm, std::size_t index, Mode mode) {
    switch (index) {
      case 0:
        return MetaMap{meta_map<MetaMapEntries>(mode)};
      case 1:
        return MetaList{read<std::vector<MetaValue>>(mode)};
      case 2:
        return MetaBool{read<bool>(mode)};
      case 3:
        return MetaString{read<std::string>(mode)};
      case 4:
        return MetaInlines{read<Inlines>(mode)};
      default:
        return MetaBlocks{read<Blocks>(mode)};
    }
  }

  Block content_of(BlockForm, std::size_t index, Mode mode) {
    switch (index) {
      case 0:
        return Plain{read<Inlines>(mode)};
      case 1:
        return Para{read<Inlines>(mode)};
      case 2:
        return LineBlock{read<std::vector<Inlines>>(mode)};
      case 3:
        return fields<CodeBlock, Attr, std::string>(mode);
      case 4:
        return fields<RawBlock, std::string, std::string>(mode);
      case 5:
        return BlockQuote{read<Blocks>(mode)};
      case 6:
        return fields<OrderedList, ListAttributes, std::vector<Blocks>>(mode);
      case 7:
        return BulletList{read<std::vector<Blocks>>(mode)};
      case 8:
        return DefinitionList{read<std::vector<Definition>>(mode)};
      case 9:
        return fields<Header, std::int64_t, Attr, Inlines>(mode);
      case 11:
        return fields<Table, Inlines, std::vector<Alignment>, std::vector<double>,
                      std::vector<Cell>, std::vector<Row>>(mode);
      case 12:
        return fields<Div, Attr, Blocks>(mode);
      default:
        return unit_content<BlockForm>(index);
    }
  }

  Inline content_of(InlineForm, std::size_t index, Mode mode) {
    switch (index) {
      case 0:
        return Str{read<std::string>(mode)};
      case 1:
        return Emph{read<Inlines>(mode)};
      case 2:
        return Strong{read<Inlines>(mode)};
      case 3:
        return Strikeout{read<Inlines>(mode)};
      case 4:
        return Superscript{read<Inlines>(mode)};
      case 5:
        return Subscript{read<Inlines>(mode)};
      case 6:
        return SmallCaps{read<Inlines>(mode)};
      case 7:
        return fields<Quoted, QuoteType, Inlines>(mode);
      case 8:
        return fields<Cite, std::vector<Citation>, Inlines>(mode);
      case 9:
        return fields<Code, Attr, std::string>(mode);
      case 13:
        return fields<Math, MathType, std::string>(mode);
      case 14:
        return fields<RawInline, std::string, std::string>(mode);
      case 15:
        return fields<Link, Attr, Inlines, Target>(mode);
      case 16:
        return fields<Image, Attr, Inlines, Target>(mode);
      case 17:
        return Note{read<Blocks>(mode)};
      case 18:
        return fields<Span, Attr, Inlines>(mode);
      default:
        return unit_content<InlineForm>(index);
    }
  }
};

}  // namespace

std::string Pandoc::to_json() const {
  std::string out;
  Writer(out).document(*this);
  return out;
}

void append_json(std::string& out, const Block& block) {
  Writer(out).single_block(block);
}

Pandoc Pandoc::from_json(std::string_view text) {
  if (std::optional<Pandoc> doc = from_json_one_pass(text)) return std::move(*doc);
  return from_json_generic(text);
}

std::optional<Pandoc> Pandoc::from_json_one_pass(std::string_view text) {
  try {
    return OnePass(text).document();
  } catch (const GiveUp&) {
  } catch (const json::ParseError&) {
  }
  return std::nullopt;
}

Pandoc Pandoc::from_json_generic(std::string_view text) {
  json::Value root;
  try {
    root = json::parse(text);
  } catch (const json::ParseError& error) {
    throw Failure(std::string(UNCHECKED_FAILURE_PREFIX) + error.what());
  }
  const json::Object* object = root.get_if<json::Object>();
  if (!object) throw Failure("broken pandoc json");
  if (!object->find("pandoc-api-version")) {
    throw Failure(
        "Please update your pandoc to at least version 1.18 or use an older version of "
        "`velmora`");
  }
  Pandoc doc;
  try {
    doc = document(root);
  } catch (const DecodeError& error) {
    throw Failure(decoding_failure(root, error));
  }
  if (!supported_version(doc.pandoc_api_version)) {
    throw Failure(
        "please file a bug report against `velmora` to update for the newest pandoc version");
  }
  return doc;
}

}  // namespace velmora
