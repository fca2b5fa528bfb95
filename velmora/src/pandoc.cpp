#include "velmora/pandoc.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/error.hpp"
#include "velmora/json.hpp"

namespace velmora {

namespace {

// ---- The node kinds ----
//
// Each kind of the model's variants, and each record they hold, is described
// once, here: its name in the JSON form and its fields in the order of that
// form. The writer and both decoders are made from these descriptions. A
// kind without fields has no content, the content of a kind with one field
// is that field, and a kind or record with several fields is an array of them.

// The type a value is written or read as.
template <typename T>
struct As {};

template <typename... Members>
struct Kind {
  std::string_view name;
  std::tuple<Members...> members;
  static constexpr std::size_t size = sizeof...(Members);
};

template <typename... Members>
constexpr Kind<Members...> kind(std::string_view name, Members... members) {
  return {name, {members...}};
}

struct Kinds {
  // Metadata values, in ordinal order.
  static constexpr auto of(As<MetaMap>) { return kind("MetaMap", &MetaMap::entries); }
  static constexpr auto of(As<MetaList>) { return kind("MetaList", &MetaList::items); }
  static constexpr auto of(As<MetaBool>) { return kind("MetaBool", &MetaBool::value); }
  static constexpr auto of(As<MetaString>) { return kind("MetaString", &MetaString::text); }
  static constexpr auto of(As<MetaInlines>) { return kind("MetaInlines", &MetaInlines::content); }
  static constexpr auto of(As<MetaBlocks>) { return kind("MetaBlocks", &MetaBlocks::content); }

  // Blocks, in ordinal order.
  static constexpr auto of(As<Plain>) { return kind("Plain", &Plain::content); }
  static constexpr auto of(As<Para>) { return kind("Para", &Para::content); }
  static constexpr auto of(As<LineBlock>) { return kind("LineBlock", &LineBlock::lines); }
  static constexpr auto of(As<CodeBlock>) {
    return kind("CodeBlock", &CodeBlock::attr, &CodeBlock::text);
  }
  static constexpr auto of(As<RawBlock>) {
    return kind("RawBlock", &RawBlock::format, &RawBlock::text);
  }
  static constexpr auto of(As<BlockQuote>) { return kind("BlockQuote", &BlockQuote::content); }
  static constexpr auto of(As<OrderedList>) {
    return kind("OrderedList", &OrderedList::attributes, &OrderedList::items);
  }
  static constexpr auto of(As<BulletList>) { return kind("BulletList", &BulletList::items); }
  static constexpr auto of(As<DefinitionList>) {
    return kind("DefinitionList", &DefinitionList::items);
  }
  static constexpr auto of(As<Header>) {
    return kind("Header", &Header::level, &Header::attr, &Header::content);
  }
  static constexpr auto of(As<HorizontalRule>) { return kind("HorizontalRule"); }
  static constexpr auto of(As<Table>) {
    return kind("Table", &Table::caption, &Table::alignments, &Table::widths, &Table::header,
                &Table::rows);
  }
  static constexpr auto of(As<Div>) { return kind("Div", &Div::attr, &Div::content); }
  static constexpr auto of(As<Null>) { return kind("Null"); }

  // Inlines, in ordinal order.
  static constexpr auto of(As<Str>) { return kind("Str", &Str::text); }
  static constexpr auto of(As<Emph>) { return kind("Emph", &Emph::content); }
  static constexpr auto of(As<Strong>) { return kind("Strong", &Strong::content); }
  static constexpr auto of(As<Strikeout>) { return kind("Strikeout", &Strikeout::content); }
  static constexpr auto of(As<Superscript>) { return kind("Superscript", &Superscript::content); }
  static constexpr auto of(As<Subscript>) { return kind("Subscript", &Subscript::content); }
  static constexpr auto of(As<SmallCaps>) { return kind("SmallCaps", &SmallCaps::content); }
  static constexpr auto of(As<Quoted>) {
    return kind("Quoted", &Quoted::quote_type, &Quoted::content);
  }
  static constexpr auto of(As<Cite>) { return kind("Cite", &Cite::citations, &Cite::content); }
  static constexpr auto of(As<Code>) { return kind("Code", &Code::attr, &Code::text); }
  static constexpr auto of(As<Space>) { return kind("Space"); }
  static constexpr auto of(As<SoftBreak>) { return kind("SoftBreak"); }
  static constexpr auto of(As<LineBreak>) { return kind("LineBreak"); }
  static constexpr auto of(As<Math>) { return kind("Math", &Math::math_type, &Math::text); }
  static constexpr auto of(As<RawInline>) {
    return kind("RawInline", &RawInline::format, &RawInline::text);
  }
  static constexpr auto of(As<Link>) {
    return kind("Link", &Link::attr, &Link::content, &Link::target);
  }
  static constexpr auto of(As<Image>) {
    return kind("Image", &Image::attr, &Image::content, &Image::target);
  }
  static constexpr auto of(As<Note>) { return kind("Note", &Note::content); }
  static constexpr auto of(As<Span>) { return kind("Span", &Span::attr, &Span::content); }

  // Records, always arrays (their names are for the reader only).
  static constexpr auto of(As<Attr>) {
    return kind("Attr", &Attr::identifier, &Attr::classes, &Attr::attributes);
  }
  static constexpr auto of(As<std::pair<std::string, std::string>>) {
    using Pair = std::pair<std::string, std::string>;
    return kind("attribute", &Pair::first, &Pair::second);
  }
  static constexpr auto of(As<Target>) { return kind("Target", &Target::url, &Target::title); }
  static constexpr auto of(As<ListAttributes>) {
    return kind("ListAttributes", &ListAttributes::start, &ListAttributes::style,
                &ListAttributes::delimiter);
  }
  static constexpr auto of(As<Definition>) {
    return kind("Definition", &Definition::term, &Definition::definitions);
  }
  // A citation is an object of named members, or an array of its fields.
  static constexpr auto of(As<Citation>) {
    return kind("Citation", &Citation::citationId, &Citation::citationPrefix,
                &Citation::citationSuffix, &Citation::citationMode, &Citation::citationNoteNum,
                &Citation::citationHash);
  }
};

// The member names of a citation object, field by field.
constexpr std::array<std::string_view, 6> CITATION_MEMBERS = {"citationId",      "citationPrefix",
                                                              "citationSuffix",  "citationMode",
                                                              "citationNoteNum", "citationHash"};

template <typename T>
concept Described = requires {
  Kinds::of(As<T>{});
};

template <Described T>
inline constexpr auto KIND = Kinds::of(As<T>{});

template <typename Member>
struct MemberType;
template <typename T, typename F>
struct MemberType<F T::*> {
  using type = F;
};

// The type of field `I` of kind T.
template <Described T, std::size_t I>
using FieldType = typename MemberType<std::tuple_element_t<I, decltype(KIND<T>.members)>>::type;

template <Described T, std::size_t I>
const FieldType<T, I>& field_of(const T& value) {
  return value.*std::get<I>(KIND<T>.members);
}

template <typename Variant, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> variant_names(std::index_sequence<I...>) {
  return {KIND<std::variant_alternative_t<I, Variant>>.name...};
}

// The names of a variant's kinds, in ordinal order.
template <typename Variant>
inline constexpr auto NAMES_OF =
    variant_names<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>{});

// How one variant type decodes: its name and its kinds.
struct BlockForm {
  using Type = Block;
  using Variant = BlockVariant;
  static constexpr std::string_view name = "Block";
};
struct InlineForm {
  using Type = Inline;
  using Variant = InlineVariant;
  static constexpr std::string_view name = "Inline";
};
struct MetaForm {
  using Type = MetaValue;
  using Variant = MetaVariant;
  static constexpr std::string_view name = "MetaValue";
};

template <typename Form>
inline constexpr const auto& NAMES = NAMES_OF<typename Form::Variant>;

template <typename Form, std::size_t I>
using KindAt = std::variant_alternative_t<I, typename Form::Variant>;

template <typename Form, std::size_t... I>
constexpr std::array<bool, sizeof...(I)> unit_kinds(std::index_sequence<I...>) {
  return {(KIND<KindAt<Form, I>>.size == 0)...};
}

// Whether kind `index` of a variant has no content.
template <typename Form>
bool is_unit(std::size_t index) {
  static constexpr auto units = unit_kinds<Form>(std::make_index_sequence<NAMES<Form>.size()>{});
  return units[index];
}

// Calls `decode.template operator()<T>()` for the kind T at `index` (one of
// the variant's). The comparisons compile to a jump table of offsets: a table
// of function pointers would be one more relocation per kind and decoder for
// the loader to write in every process that loads the library.
template <typename Form, typename Result, std::size_t I = 0, typename Decode>
Result dispatch(std::size_t index, Decode& decode) {
  if constexpr (I + 1 < NAMES<Form>.size()) {
    if (index != I) return dispatch<Form, Result, I + 1>(index, decode);
  }
  return decode.template operator()<KindAt<Form, I>>();
}

template <typename Form, typename Decode>
typename Form::Type decode_kind(std::size_t index, Decode&& decode) {
  return dispatch<Form, typename Form::Type>(index, decode);
}

// ---- Value enumerations ----

template <typename E>
struct Enumeration;
template <>
struct Enumeration<Alignment> {
  static constexpr std::string_view type = "Alignment";
  static constexpr std::array<std::string_view, 4> names = {"AlignLeft", "AlignRight",
                                                            "AlignCenter", "AlignDefault"};
};
template <>
struct Enumeration<ListNumberStyle> {
  static constexpr std::string_view type = "ListNumberStyle";
  static constexpr std::array<std::string_view, 7> names = {
      "DefaultStyle", "Example", "Decimal", "LowerRoman", "UpperRoman", "LowerAlpha", "UpperAlpha"};
};
template <>
struct Enumeration<ListNumberDelim> {
  static constexpr std::string_view type = "ListNumberDelim";
  static constexpr std::array<std::string_view, 4> names = {"DefaultDelim", "Period", "OneParen",
                                                            "TwoParens"};
};
template <>
struct Enumeration<QuoteType> {
  static constexpr std::string_view type = "QuoteType";
  static constexpr std::array<std::string_view, 2> names = {"SingleQuote", "DoubleQuote"};
};
template <>
struct Enumeration<MathType> {
  static constexpr std::string_view type = "MathType";
  static constexpr std::array<std::string_view, 2> names = {"DisplayMath", "InlineMath"};
};
template <>
struct Enumeration<CitationMode> {
  static constexpr std::string_view type = "CitationMode";
  static constexpr std::array<std::string_view, 3> names = {"AuthorInText", "SuppressAuthor",
                                                            "NormalCitation"};
};

template <typename E>
std::string_view name_of(E value) {
  return Enumeration<E>::names[static_cast<std::size_t>(value)];
}

// ---- Writing ----

// Writes the compact JSON form into one growing buffer, which a spill, when
// there is one, takes and empties between two elements of a list once it
// holds a piece's worth.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  Writer(std::string& out, std::size_t piece, const JsonSpill& spill, JsonWords words)
      : out_(out), piece_(piece), spill_(&spill), split_words_(words == JsonWords::SplitAtSpaces) {}

  void document(const Pandoc& doc) {
    out_ += "{\"meta\":";
    value(doc.meta);
    out_ += ",\"blocks\":";
    value(doc.blocks);
    out_ += ",\"pandoc-api-version\":";
    value(doc.pandoc_api_version);
    out_ += '}';
  }

  void single_block(const Block& block) { value(block); }

 private:
  std::string& out_;
  std::size_t piece_ = 0;
  const JsonSpill* spill_ = nullptr;
  // Whether a Str's text is written as the words and spaces it joins.
  bool split_words_ = false;

  void spill_piece() {
    if (spill_ != nullptr && out_.size() >= piece_) (*spill_)(out_);
  }

  // The Str of joined words written as its words and spaces, each an element
  // of the list being written; the list's text may be handed on between
  // them, so that a long stretch of words is never held whole as text.
  void split_words(std::string_view text, bool& first) {
    const auto next = [&] {
      if (!first) out_ += ',';
      first = false;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t space = std::min(text.find(' ', start), text.size());
      if (space > start) {
        next();
        out_ += "{\"t\":\"Str\",\"c\":";
        json::append_string(out_, text.substr(start, space - start));
        out_ += '}';
        spill_piece();
      }
      if (space == text.size()) break;
      next();
      out_ += "{\"t\":\"Space\"}";
      spill_piece();
      start = space + 1;
    }
  }

  void value(const std::string& s) { json::append_string(out_, s); }
  void value(bool b) { out_ += b ? "true" : "false"; }
  void value(std::int64_t n) { integer(n); }
  void value(std::uint32_t n) { integer(n); }
  void value(double d) { json::append_double(out_, d); }

  template <typename T>
  void integer(T n) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out_.append(buffer, result.ptr);
  }

  template <typename T>
  void value(const Box<T>& box) {
    value(*box);
  }

  template <typename T>
  void value(const std::vector<T>& items) {
    out_ += '[';
    bool first = true;
    for (const T& item : items) {
      if constexpr (std::is_same_v<T, Inline>) {
        const auto* str = split_words_ ? std::get_if<Str>(&item) : nullptr;
        if (str != nullptr && str->text.find(' ') != std::string::npos) {
          split_words(str->text, first);
          continue;
        }
      }
      if (!first) out_ += ',';
      first = false;
      value(item);
      spill_piece();
    }
    out_ += ']';
  }

  // An image's content is its description, one text as it stands.
  void value(const Image& image) {
    const bool split = split_words_;
    split_words_ = false;
    fields(image, std::make_index_sequence<KIND<Image>.size>{});
    split_words_ = split;
  }

  template <typename E>
  requires std::is_enum_v<E>
  void value(E e) {
    out_ += "{\"t\":\"";
    out_ += name_of(e);
    out_ += "\"}";
  }

  template <typename Value>
  void value(const std::map<std::string, Value>& map) {
    out_ += '{';
    bool first = true;
    for (const auto& [key, entry] : map) {
      if (!first) out_ += ',';
      first = false;
      value(key);
      out_ += ':';
      value(entry);
    }
    out_ += '}';
  }

  void value(const MetaValue& v) {
    std::visit([&](const auto& kind) { tagged(kind); }, v);
  }
  void value(const Block& v) {
    std::visit([&](const auto& kind) { tagged(kind); }, v);
  }
  void value(const Inline& v) {
    std::visit([&](const auto& kind) { tagged(kind); }, v);
  }

  template <typename T>
  void tagged(const T& v) {
    out_ += "{\"t\":\"";
    out_ += KIND<T>.name;
    out_ += '"';
    if constexpr (KIND<T>.size != 0) {
      out_ += ",\"c\":";
      value(v);
    }
    out_ += '}';
  }

  // The content of a kind, or a record.
  template <Described T>
  void value(const T& v) {
    if constexpr (KIND<T>.size == 1) {
      value(field_of<T, 0>(v));
    } else {
      fields(v, std::make_index_sequence<KIND<T>.size>{});
    }
  }

  template <typename T, std::size_t... I>
  void fields(const T& v, std::index_sequence<I...>) {
    out_ += '[';
    ((I ? void(out_ += ',') : void(), value(field_of<T, I>(v))), ...);
    out_ += ']';
  }

  void value(const Citation& c) { members(c, std::make_index_sequence<KIND<Citation>.size>{}); }

  template <std::size_t... I>
  void members(const Citation& c, std::index_sequence<I...>) {
    out_ += '{';
    ((out_ += I ? ",\"" : "\"", out_ += CITATION_MEMBERS[I],
      out_ += "\":", value(field_of<Citation, I>(c))),
     ...);
    out_ += '}';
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

// ---- Values by type ----

template <typename T>
T from_value(const Value& v, Mode mode) {
  return decode(As<T>{}, v, mode);
}

std::string decode(As<std::string>, const Value& v, Mode mode) {
  return text(v, mode);
}
bool decode(As<bool>, const Value& v, Mode mode) {
  return boolean(v, mode);
}
std::int64_t decode(As<std::int64_t>, const Value& v, Mode mode) {
  return i64(v, mode);
}
std::uint32_t decode(As<std::uint32_t>, const Value& v, Mode mode) {
  return u32(v, mode);
}
double decode(As<double>, const Value& v, Mode mode) {
  return f64(v, mode);
}

template <typename E>
requires std::is_enum_v<E> E decode(As<E>, const Value& v, Mode mode) {
  return enumeration<E>(v, mode, Enumeration<E>::names, Enumeration<E>::type);
}

template <typename T>
std::vector<T> decode(As<std::vector<T>>, const Value& v, Mode mode) {
  return sequence(v, mode, from_value<T>);
}

template <typename T>
Box<T> decode(As<Box<T>>, const Value& v, Mode mode) {
  return from_value<T>(v, mode);
}

// The fields of kind T, read one by one by `reader` (a Fixed).
template <Described T, typename Reader, std::size_t... I>
T build(Reader& reader, std::index_sequence<I...>) {
  return T{reader.next(from_value<FieldType<T, I>>)...};
}

template <Described T>
T build(auto& reader) {
  return build<T>(reader, std::make_index_sequence<KIND<T>.size>{});
}

// A record: an anonymous tuple of its fields.
template <Described T>
T decode(As<T>, const Value& v, Mode mode) {
  return tuple(v, mode, KIND<T>.size, [](auto& r) { return build<T>(r); });
}

// A citation object: its members in any order; a repeated one keeps its
// last value and other members are ignored.
template <std::size_t... I>
Citation citation(const Object& object, const Value& v, Mode mode, std::index_sequence<I...>) {
  std::tuple<std::optional<FieldType<Citation, I>>...> found;
  for (std::size_t i = 0; i < object.size(); ++i) {
    const json::Member& member = object[i];
    auto read = [&]<typename T>(std::optional<T>& field) {
      field = child(mode, v, i, [&] { return from_value<T>(member.value, mode); });
    };
    ((member.name == CITATION_MEMBERS[I] ? read(std::get<I>(found)) : void()), ...);
  }
  // Missing members are named in the order of the fields.
  auto require = [&]<std::size_t J>() {
    auto& field = std::get<J>(found);
    if (!field) {
      fail(mode, "missing field `" + std::string(CITATION_MEMBERS[J]) + "`", v, Side::After);
    }
    return std::move(*field);
  };
  return Citation{require.template operator()<I>()...};
}

Citation decode(As<Citation>, const Value& v, Mode mode) {
  constexpr std::size_t size = KIND<Citation>.size;
  if (const Object* object = v.get_if<Object>()) {
    return citation(*object, v, mode, std::make_index_sequence<size>{});
  }
  if (const Array* items = v.get_if<Array>()) {
    return fixed(
        *items, v, mode, size, [] { return std::string("struct Citation with 6 elements"); },
        [](auto& r) { return build<Citation>(r); });
  }
  invalid_type(v, mode, "struct Citation");
}

template <typename Map>
Map meta_map(const Value& v, Mode mode) {
  const Object* object = v.get_if<Object>();
  if (!object) invalid_type(v, mode, "a map");
  Map out;
  for (std::size_t i = 0; i < object->size(); ++i) {
    const json::Member& member = (*object)[i];
    out.emplace_hint(out.end(), member.name,
                     child(mode, v, i, [&] { return from_value<MetaValue>(member.value, mode); }));
  }
  return out;
}

template <typename Entry>
std::map<std::string, Entry> decode(As<std::map<std::string, Entry>>, const Value& v, Mode mode) {
  return meta_map<std::map<std::string, Entry>>(v, mode);
}

// ---- Tagged values ----

template <typename Form>
std::string variant_title(std::size_t index) {
  return std::string(Form::name) + "::" + std::string(NAMES<Form>[index]);
}

// Decodes the content `c` (nullptr when absent) of kind T, variant `index`.
template <typename Form, typename T>
T content(std::size_t index, const Value* c, Mode mode) {
  if constexpr (KIND<T>.size == 0) {
    if (c && c->kind() != Value::Kind::Null) {
      invalid_type(*c, mode, "unit variant " + variant_title<Form>(index));
    }
    return T{};
  } else if constexpr (KIND<T>.size == 1) {
    return T{from_value<FieldType<T, 0>>(*c, mode)};
  } else {
    const Array* items = c->get_if<Array>();
    if (!items) invalid_type(*c, mode, "tuple variant " + variant_title<Form>(index));
    return fixed(
        *items, *c, mode, KIND<T>.size,
        [index] {
          return "tuple variant " + variant_title<Form>(index) + " with " +
                 std::to_string(KIND<T>.size) + " elements";
        },
        [](auto& r) { return build<T>(r); });
  }
}

template <typename Form>
typename Form::Type content(std::size_t index, const Value* c, Mode mode) {
  return decode_kind<Form>(index, [&]<typename T>() { return content<Form, T>(index, c, mode); });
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
    std::size_t index = tag(*t, mode, NAMES<Form>);
    if (c) {
      // The content was taken whole before the tag; it is decoded now, right
      // after the tag's value.
      return child(mode, v, t_index, [&] { return content<Form>(index, c, Mode::Buffered); });
    }
    if (!is_unit<Form>(index)) fail(mode, "missing field `c`", v, Side::After);
    return content<Form>(index, nullptr, mode);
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
        child(mode, v, 0, [&] { return variant_identifier(name, mode, NAMES<Form>); });
    if (items->size() == 1) fewer(1);
    const Value& c = (*items)[1];
    auto result = child(mode, v, 1, [&] { return content<Form>(index, &c, mode); });
    no_more_than(*items, mode, 2);
    return result;
  }
  invalid_type(v, mode, "adjacently tagged enum " + std::string(Form::name));
}

Block decode(As<Block>, const Value& v, Mode mode) {
  return tagged<BlockForm>(v, mode);
}
Inline decode(As<Inline>, const Value& v, Mode mode) {
  return tagged<InlineForm>(v, mode);
}
MetaValue decode(As<MetaValue>, const Value& v, Mode mode) {
  return tagged<MetaForm>(v, mode);
}

// The document object, read directly.
Pandoc document(const Value& root) {
  const Mode mode = Mode::Direct;
  const Object& object = *root.get_if<Object>();
  std::optional<Meta> meta;
  std::optional<Blocks> blocks;
  std::optional<std::vector<std::uint32_t>> version;
  for (std::size_t i = 0; i < object.size(); ++i) {
    const json::Member& member = object[i];
    auto read = [&]<typename T>(std::optional<T>& field) {
      field = child(mode, root, i, [&] { return from_value<T>(member.value, mode); });
    };
    if (member.name == "meta") {
      read(meta);
    } else if (member.name == "blocks") {
      read(blocks);
    } else if (member.name == "pandoc-api-version") {
      read(version);
    }
  }
  if (!meta) fail(mode, "missing field `meta`", root, Side::After);
  if (!blocks) fail(mode, "missing field `blocks`", root, Side::After);
  if (!version) fail(mode, "missing field `pandoc-api-version`", root, Side::After);
  return Pandoc{std::move(*meta), std::move(*blocks), std::move(*version)};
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
        meta = read<Meta>(Mode::Direct);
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

  // A record, or the content of a kind with several fields.
  template <Described T>
  T decode(As<T>, Mode mode) {
    return fields_of<T>(mode, std::make_index_sequence<KIND<T>.size>{});
  }

  template <typename T, std::size_t... I>
  T fields_of(Mode mode, std::index_sequence<I...>) {
    return fields<T, FieldType<T, I>...>(mode);
  }

  template <typename T>
  Box<T> decode(As<Box<T>>, Mode mode) {
    return read<T>(mode);
  }

  template <typename Entry>
  std::map<std::string, Entry> decode(As<std::map<std::string, Entry>>, Mode mode) {
    return meta_map<std::map<std::string, Entry>>(mode);
  }

  Citation decode(As<Citation>, Mode mode) {
    constexpr auto fields = std::make_index_sequence<KIND<Citation>.size>{};
    if (in_.peek() == '[') return fields_of<Citation>(mode, fields);
    expect('{');
    in_.begin_object();
    Citation c;
    unsigned seen = 0;
    std::string_view name;
    while (in_.next_member(name)) {
      if (!citation_member(c, name, seen, mode, fields)) in_.read_value();
    }
    if (seen != (1U << KIND<Citation>.size) - 1) give_up();
    return c;
  }

  // Reads the member `name` of a citation object into its field, if it is one.
  template <std::size_t... I>
  bool citation_member(Citation& c, std::string_view name, unsigned& seen, Mode mode,
                       std::index_sequence<I...>) {
    auto take = [&]<std::size_t J>() {
      c.*std::get<J>(KIND<Citation>.members) = read<FieldType<Citation, J>>(mode);
      seen |= 1U << J;
      return true;
    };
    return ((name == CITATION_MEMBERS[I] && take.template operator()<I>()) || ...);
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
    const auto& table = NAME_TABLE<Enumeration<E>::names>;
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
      return from_tree([&] { return content<Form>(*index, &*buffered, Mode::Buffered); });
    }
    if (!is_unit<Form>(*index)) give_up();
    return content<Form>(*index, nullptr, Mode::Buffered);
  }

  // The content of a tagged object whose tag has been read, and the rest of
  // the object.
  template <typename Form>
  typename Form::Type content_then_rest(std::size_t index) {
    typename Form::Type value = content_of<Form>(index, Mode::Buffered);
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
    if (in_.peek() == '"') return NAME_TABLE<NAMES<Form>>.find(in_.read_string());
    Value t = in_.read_value();
    return from_tree([&] { return velmora::tag(t, mode, NAMES<Form>); });
  }

  template <typename Form>
  typename Form::Type tagged_array(Mode mode) {
    in_.begin_array();
    if (!in_.next_element()) give_up();
    std::size_t index = identifier(NAME_TABLE<NAMES<Form>>, mode);
    if (!in_.next_element()) give_up();
    typename Form::Type value = content_of<Form>(index, mode);
    if (in_.next_element()) give_up();
    return value;
  }

  // The content of kind T.
  template <typename T>
  T content_of(Mode mode) {
    if constexpr (KIND<T>.size == 0) {
      if (in_.peek() != 'n') give_up();
      in_.read_value();
      return T{};
    } else if constexpr (KIND<T>.size == 1) {
      return T{read<FieldType<T, 0>>(mode)};
    } else {
      return read<T>(mode);
    }
  }

  template <typename Form>
  typename Form::Type content_of(std::size_t index, Mode mode) {
    return decode_kind<Form>(index, [&]<typename T>() { return content_of<T>(mode); });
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

void append_json(std::string& out, const Block& block, std::size_t piece, const JsonSpill& spill,
                 JsonWords words) {
  Writer(out, piece, spill, words).single_block(block);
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
