#pragma once

// The project's JSON reader and writer.
//
// A generic value keeps the kind of every number as read (unsigned integer,
// negative integer, floating point) and holds an object's members sorted by
// name, byte-wise, with one member per name (a repeated name keeps its last
// value). The reader refuses nesting deeper than 127 levels and reports every
// syntax error with a fixed message and the line and column where it stopped.
// The writers produce compact text or pretty text with two-space indentation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmora/error.hpp"

namespace velmora::json {

struct Value;
struct Member;

using Array = std::vector<Value>;

// An object's members, sorted by name with no name twice.
class Object {
 public:
  // Member is incomplete here: what needs it whole is defined below, after
  // Member.
  Object();
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  // Builds an object from members in any order; of members with the same
  // name the last one given stays.
  static Object from_members(std::vector<Member> members);

  // The value of the member with this name, or nullptr.
  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);

  // Sets the member with this name, adding it in its sorted place if new.
  void set(std::string name, Value value);

  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;
  std::size_t size() const;
  bool empty() const;
  const Member& operator[](std::size_t index) const;

  bool operator==(const Object& other) const;

 private:
  std::vector<Member> members_;
};

// The alternatives in the order of Value::Kind.
using ValueVariant = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double,
                                  std::string, Array, Object>;

// A JSON value. Integers without a minus sign are held as std::uint64_t and
// negative integers as std::int64_t; the signed constructors keep that rule.
struct Value : ValueVariant {
  enum class Kind { Null, Bool, Unsigned, Negative, Float, String, Array, Object };

  using ValueVariant::ValueVariant;
  // Defined below, once Member is complete.
  Value();
  Value(int number);
  Value(std::int64_t number);
  Value(const char* text);

  Kind kind() const { return static_cast<Kind>(index()); }

  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(this);
  }
  template <typename T>
  T* get_if() {
    return std::get_if<T>(this);
  }

  // The member of an object with this name; nullptr when the value is not an
  // object or has no such member.
  const Value* find(std::string_view name) const;

  bool operator==(const Value& other) const {
    return static_cast<const ValueVariant&>(*this) == static_cast<const ValueVariant&>(other);
  }
};

struct Member {
  std::string name;
  Value value;
  bool operator==(const Member&) const = default;
};

inline Value::Value() : ValueVariant(nullptr) {}
inline Value::Value(int number) : Value(static_cast<std::int64_t>(number)) {}
inline Value::Value(std::int64_t number)
    : ValueVariant(number < 0 ? ValueVariant(number)
                              : ValueVariant(static_cast<std::uint64_t>(number))) {}
inline Value::Value(const char* text) : ValueVariant(std::string(text)) {}

inline Object::Object() = default;
inline Object::Object(const Object& other) = default;
inline Object::Object(Object&& other) noexcept = default;
inline Object& Object::operator=(const Object& other) = default;
inline Object& Object::operator=(Object&& other) noexcept = default;
inline Object::~Object() = default;
inline std::vector<Member>::const_iterator Object::begin() const {
  return members_.begin();
}
inline std::vector<Member>::const_iterator Object::end() const {
  return members_.end();
}
inline std::size_t Object::size() const {
  return members_.size();
}
inline bool Object::empty() const {
  return members_.empty();
}
inline const Member& Object::operator[](std::size_t index) const {
  return members_[index];
}

// Line (from 1) and column (bytes from the start of the line up to and
// including the last byte consumed; 0 when none on that line) of a place in
// a text.
struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
  bool operator==(const Position&) const = default;
};

// The position of the place just before the byte at `offset`.
Position position_of(std::string_view text, std::size_t offset);

// The diagnostic description of an error: Error("<message>", line: L, column: C),
// the message quoted as debug_quote does.
std::string describe_error(std::string_view message, Position position);

// A syntax error of the reader. what() is the diagnostic description.
class ParseError : public Failure {
 public:
  ParseError(std::string message, Position position);
  const std::string& message() const { return message_; }
  const Position& position() const { return position_; }

 private:
  std::string message_;
  Position position_;
};

// Nesting limit of arrays and objects, the outermost counting as the first.
inline constexpr int MAX_DEPTH = 127;

// Parses text holding exactly one JSON value, optionally surrounded by spaces,
// tabs, carriage returns and line feeds. Throws ParseError.
Value parse(std::string_view text);

// A pull reader over one JSON text: the caller takes the values in text
// order, either whole (as parse() builds them) or an array or object at a
// time, which lets a caller decode its own types without a generic tree.
// Every syntax error, the nesting limit included, throws ParseError with the
// message and place that parse() gives for the same text.
class Reader {
 public:
  explicit Reader(std::string_view text);

  // The first byte of the next token, after white space (which it skips);
  // -1 at the end of the text.
  int peek() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++pos_;
    }
    return -1;
  }

  // Reads the next value whole.
  Value read_value();

  // Reads the string value that starts at the next token (peek() == '"').
  // The view is valid until the next call on the reader.
  std::string_view read_string();

  // Opens the array that starts at the next token (peek() == '[').
  void begin_array();
  // Before each element of the innermost open array: true when an element
  // follows, false once the array is closed.
  bool next_element();

  // Opens the object that starts at the next token (peek() == '{').
  void begin_object();
  // Before each member of the innermost open object: true when a member
  // follows, its name (valid until the next call) read up to the colon;
  // false once the object is closed.
  bool next_member(std::string_view& name);

  // Checks that nothing but white space is left.
  void finish();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int remaining_depth_ = MAX_DEPTH + 1;
  // Whether the innermost container has just been opened (no element or
  // member read yet).
  bool just_opened_ = false;
  // The text of a string that holds escapes.
  std::string unescaped_;
  // Elements and members of read_value() collect here, one list per open
  // level, and are moved into a container of the exact size once it is
  // complete; this spares each container the regrowth of its own vector.
  std::vector<Array> element_scratch_;
  std::vector<std::vector<Member>> member_scratch_;

  [[noreturn]] void fail_at(std::size_t offset, const char* message) const;
  [[noreturn]] void fail(const char* message) const;
  [[noreturn]] void fail_peek(const char* message) const;
  bool at_end() const { return pos_ >= text_.size(); }
  int peek_byte() const { return at_end() ? -1 : static_cast<unsigned char>(text_[pos_]); }
  void enter_level();
  void leave_level();
  void expect_ident(std::string_view rest);
  Value read_array();
  Value read_object();
  void read_escape(std::string& out);
  char32_t read_hex4();
  void read_unicode_escape(std::string& out);
  Value read_number(bool positive);
  double read_double(std::size_t begin, std::size_t end) const;
};

// Compact text: no whitespace at all.
std::string write_compact(const Value& value);

// Byte range of a value inside a written text.
struct Extent {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Pretty text: every member and element on a line of its own, indented by two
// spaces per level, "name": value, "[]" and "{}" for empty containers, no
// line feed at the end. When `marked` is a value inside `value`, its extent in
// the text is stored in `extent`.
std::string write_pretty(const Value& value, const Value* marked = nullptr,
                         Extent* extent = nullptr);

// Appends text as a JSON string: quotation mark and backslash escaped, the
// controls U+0008, U+0009, U+000A, U+000C, U+000D as \b \t \n \f \r, every
// other control as \u00xx, everything else as is.
void append_string(std::string& out, std::string_view text);

// Appends a double the way the writers do: the shortest digits that read back
// as the same number, plain for 1e-5 <= |x| < 1e16 and for zero (with ".0"
// when there is no fraction), exponent form ("1e16", "1.2e-6") otherwise.
// Not-a-number and infinities are written as null.
void append_double(std::string& out, double value);

// Appends the shortest round-trip digits of a finite double in plain
// decimal notation, never with an exponent, adding ".0" when there is no
// fraction ("2.0", "-0.0", "0.0000001", "1000000000000000000000.0").
void append_plain_double(std::string& out, double value);

// Appends text quoted for diagnostics: in double quotes, with quotation mark
// and backslash escaped, \t \r \n \0 for those controls, and \u{hex} for
// other characters that are not printable.
void append_debug_quoted(std::string& out, std::string_view text);

// How the "invalid type" failures of the readers spell a value's number or
// text: as JSON (append_double, append_string) or for diagnostics
// (append_plain_double, append_debug_quoted).
enum class Spelling { Json, Diagnostic };

// What a value is, in the words of the "invalid type" failures: "null",
// "boolean `true`", "integer `3`", "floating point `0.5`", "string " and the
// quoted text, "sequence", "map".
std::string describe_value(const Value& value, Spelling spelling = Spelling::Json);

}  // namespace velmora::json
