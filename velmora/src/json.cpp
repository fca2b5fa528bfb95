#include "velmora/json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "velmora/ascii.hpp"
#include "velmora/utf8.hpp"

namespace velmora::json {

// ---- Values ----

Object Object::from_members(std::vector<Member> members) {
  Object object;
  auto ascending = [](const Member& a, const Member& b) { return a.name < b.name; };
  if (std::adjacent_find(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        return !ascending(a, b);
      }) == members.end()) {
    object.members_ = std::move(members);
    return object;
  }
  std::stable_sort(members.begin(), members.end(), ascending);
  // Of equal names the stable sort keeps input order, so the last one of a
  // run is the one that stays.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].name == members[i].name) continue;
    if (kept != i) members[kept] = std::move(members[i]);
    ++kept;
  }
  members.resize(kept);
  object.members_ = std::move(members);
  return object;
}

namespace {

template <typename Members>
auto lower_bound_by_name(Members& members, std::string_view name) {
  // compare() rather than "<": clang 14 cannot compare the ordering that
  // string's operator<=> returns with 0.
  return std::lower_bound(
      members.begin(), members.end(), name,
      [](const Member& m, std::string_view n) { return m.name.compare(n) < 0; });
}

}  // namespace

const Value* Object::find(std::string_view name) const {
  auto it = lower_bound_by_name(members_, name);
  return it != members_.end() && it->name == name ? &it->value : nullptr;
}

Value* Object::find(std::string_view name) {
  auto it = lower_bound_by_name(members_, name);
  return it != members_.end() && it->name == name ? &it->value : nullptr;
}

void Object::set(std::string name, Value value) {
  auto it = lower_bound_by_name(members_, name);
  if (it != members_.end() && it->name == name) {
    it->value = std::move(value);
  } else {
    members_.insert(it, Member{std::move(name), std::move(value)});
  }
}

bool Object::operator==(const Object& other) const {
  return members_ == other.members_;
}

const Value* Value::find(std::string_view name) const {
  const Object* object = get_if<Object>();
  return object ? object->find(name) : nullptr;
}

// ---- Errors ----

Position position_of(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::string_view before = text.substr(0, offset);
  std::size_t last_break = before.rfind('\n');
  std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
  return Position{line, offset - line_start};
}

std::string describe_error(std::string_view message, Position position) {
  std::string out = "Error(";
  append_debug_quoted(out, message);
  out += ", line: ";
  out += std::to_string(position.line);
  out += ", column: ";
  out += std::to_string(position.column);
  out += ')';
  return out;
}

ParseError::ParseError(std::string message, Position position)
    : Failure(describe_error(message, position)),
      message_(std::move(message)),
      position_(position) {}

// ---- Reader ----

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
std::size_t utf8_sequence_length(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The power of ten of the leading nonzero digit of a number text.
std::int64_t decimal_exponent(std::string_view number) {
  std::size_t i = number[0] == '-' ? 1 : 0;
  std::int64_t integer_digits = 0;
  std::int64_t leading_fraction_zeros = 0;
  bool seen_nonzero = false;
  for (; i < number.size() && is_ascii_digit(number[i]); ++i) {
    if (number[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++integer_digits;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && is_ascii_digit(number[i]); ++i) {
      if (number[i] != '0') seen_nonzero = true;
      if (!seen_nonzero) ++leading_fraction_zeros;
    }
  }
  std::int64_t exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    bool negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    for (; i < number.size(); ++i) exponent = exponent * 10 + (number[i] - '0');
    if (negative) exponent = -exponent;
  }
  std::int64_t lead = integer_digits > 0 ? integer_digits - 1 : -(leading_fraction_zeros + 1);
  return lead + exponent;
}

// Empties a scratch list into a vector of the exact size.
template <typename T>
std::vector<T> take_scratch(std::vector<T>& items) {
  std::vector<T> out(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  items.clear();
  return out;
}

}  // namespace

Reader::Reader(std::string_view text)
    : text_(text), element_scratch_(MAX_DEPTH), member_scratch_(MAX_DEPTH) {}

void Reader::fail_at(std::size_t offset, const char* message) const {
  throw ParseError(message, position_of(text_, offset));
}

// Fails at the reader's place: after the last byte consumed.
void Reader::fail(const char* message) const {
  fail_at(pos_, message);
}

// Fails at the byte looked at but not consumed.
void Reader::fail_peek(const char* message) const {
  fail_at(std::min(text_.size(), pos_ + 1), message);
}

void Reader::finish() {
  if (peek() >= 0) fail_peek("trailing characters");
}

Value Reader::read_value() {
  int c = peek();
  switch (c) {
    case -1:
      fail_peek("EOF while parsing a value");
    case 'n':
      ++pos_;
      expect_ident("ull");
      return Value(nullptr);
    case 't':
      ++pos_;
      expect_ident("rue");
      return Value(true);
    case 'f':
      ++pos_;
      expect_ident("alse");
      return Value(false);
    case '-':
      ++pos_;
      return read_number(false);
    case '"':
      return Value(std::string(read_string()));
    case '[':
      return read_array();
    case '{':
      return read_object();
    default:
      if (is_ascii_digit(static_cast<char>(c))) return read_number(true);
      fail_peek("expected value");
  }
}

void Reader::expect_ident(std::string_view rest) {
  for (char expected : rest) {
    if (at_end()) fail("EOF while parsing a value");
    if (text_[pos_++] != expected) fail("expected ident");
  }
}

void Reader::enter_level() {
  if (--remaining_depth_ == 0) fail_peek("recursion limit exceeded");
}

void Reader::leave_level() {
  ++remaining_depth_;
  just_opened_ = false;
}

void Reader::begin_array() {
  enter_level();
  ++pos_;
  just_opened_ = true;
}

bool Reader::next_element() {
  bool first = std::exchange(just_opened_, false);
  int c = peek();
  if (c == ']') {
    ++pos_;
    leave_level();
    return false;
  }
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
    if (c == ']') fail_peek("trailing comma");
    if (c < 0) fail_peek("EOF while parsing a value");
  } else if (c < 0) {
    fail_peek("EOF while parsing a list");
  } else if (!first) {
    fail_peek("expected `,` or `]`");
  }
  return true;
}

void Reader::begin_object() {
  enter_level();
  ++pos_;
  just_opened_ = true;
}

bool Reader::next_member(std::string_view& name) {
  bool first = std::exchange(just_opened_, false);
  int c = peek();
  if (c == '}') {
    ++pos_;
    leave_level();
    return false;
  }
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
  } else if (c < 0) {
    fail_peek("EOF while parsing an object");
  } else if (!first) {
    fail_peek("expected `,` or `}`");
  }
  if (c == '}') fail_peek("trailing comma");
  if (c < 0) fail_peek("EOF while parsing a value");
  if (c != '"') fail_peek("key must be a string");
  name = read_string();
  c = peek();
  if (c < 0) fail_peek("EOF while parsing an object");
  if (c != ':') fail_peek("expected `:`");
  ++pos_;
  return true;
}

Value Reader::read_array() {
  begin_array();
  Array& elements = element_scratch_[static_cast<std::size_t>(MAX_DEPTH - remaining_depth_)];
  while (next_element()) elements.push_back(read_value());
  return Value(take_scratch(elements));
}

Value Reader::read_object() {
  begin_object();
  std::vector<Member>& members =
      member_scratch_[static_cast<std::size_t>(MAX_DEPTH - remaining_depth_)];
  std::string_view name;
  while (next_member(name)) {
    std::string owned(name);
    Value value = read_value();
    members.push_back(Member{std::move(owned), std::move(value)});
  }
  return Value(Object::from_members(take_scratch(members)));
}

std::string_view Reader::read_string() {
  ++pos_;  // the opening quote
  bool escaped = false;
  bool malformed_utf8 = false;
  std::size_t run_start = pos_;
  while (true) {
    if (at_end()) fail("EOF while parsing a string");
    auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      std::string_view run = text_.substr(run_start, pos_ - run_start);
      ++pos_;
      // Like a reader of raw bytes, bad UTF-8 is reported once the string
      // has been read to its end.
      if (malformed_utf8) fail("invalid unicode code point");
      if (!escaped) return run;
      unescaped_.append(run);
      return unescaped_;
    }
    if (c == '\\') {
      if (!escaped) unescaped_.clear();
      escaped = true;
      unescaped_.append(text_, run_start, pos_ - run_start);
      ++pos_;
      read_escape(unescaped_);
      run_start = pos_;
    } else if (c < 0x20) {
      ++pos_;
      fail("control character (\\u0000-\\u001F) found while parsing a string");
    } else if (c < 0x80) {
      ++pos_;
    } else {
      std::size_t length = utf8_sequence_length(text_.substr(pos_));
      if (length == 0) {
        malformed_utf8 = true;
        length = 1;
      }
      pos_ += length;
    }
  }
}

void Reader::read_escape(std::string& out) {
  if (at_end()) fail("EOF while parsing a string");
  char c = text_[pos_++];
  switch (c) {
    case '"':
      out += '"';
      return;
    case '\\':
      out += '\\';
      return;
    case '/':
      out += '/';
      return;
    case 'b':
      out += '\b';
      return;
    case 'f':
      out += '\f';
      return;
    case 'n':
      out += '\n';
      return;
    case 'r':
      out += '\r';
      return;
    case 't':
      out += '\t';
      return;
    case 'u':
      read_unicode_escape(out);
      return;
    default:
      fail("invalid escape");
  }
}

// Reads the four hexadecimal digits after "\u".
char32_t Reader::read_hex4() {
  char32_t n = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) fail("EOF while parsing a string");
    int digit = hex_value(text_[pos_++]);
    if (digit < 0) fail("unexpected end of hex escape");
    n = n * 16 + static_cast<char32_t>(digit);
  }
  return n;
}

void Reader::read_unicode_escape(std::string& out) {
  char32_t n = read_hex4();
  if (n >= 0xDC00 && n <= 0xDFFF) fail("invalid unicode code point");
  if (n < 0xD800 || n > 0xDBFF) {
    utf8::append_utf8(out, n);
    return;
  }
  // A leading surrogate: a \u escape of a trailing surrogate must follow.
  for (char expected : {'\\', 'u'}) {
    if (at_end()) fail("EOF while parsing a string");
    if (text_[pos_++] != expected) fail("lone leading surrogate in hex escape");
  }
  char32_t n2 = read_hex4();
  if (n2 < 0xDC00 || n2 > 0xDFFF) fail("lone leading surrogate in hex escape");
  utf8::append_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
}

// Reads a number whose minus sign, if any, has been consumed. The kinds
// and the places of failures follow the number grammar step by step; the
// value of a floating-point number is read from its whole text.
Value Reader::read_number(bool positive) {
  std::size_t start = positive ? pos_ : pos_ - 1;
  if (at_end()) fail("EOF while parsing a value");
  char first = text_[pos_++];
  std::uint64_t significand = 0;
  bool is_float = false;
  bool overflowed = false;
  if (first == '0') {
    if (is_ascii_digit(static_cast<char>(peek_byte()))) fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (is_ascii_digit(static_cast<char>(peek_byte()))) {
      auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (significand > (UINT64_MAX - digit) / 10) overflowed = true;
      if (!overflowed) significand = significand * 10 + digit;
      ++pos_;
    }
    is_float = overflowed;
  } else {
    fail("invalid number");
  }
  bool nonzero = significand != 0;
  if (peek_byte() == '.') {
    is_float = true;
    ++pos_;
    std::size_t digits = 0;
    while (is_ascii_digit(static_cast<char>(peek_byte()))) {
      nonzero = nonzero || text_[pos_] != '0';
      ++pos_;
      ++digits;
    }
    if (digits == 0) {
      if (at_end()) fail_peek("EOF while parsing a value");
      fail_peek("invalid number");
    }
  }
  if (peek_byte() == 'e' || peek_byte() == 'E') {
    is_float = true;
    ++pos_;
    bool positive_exponent = true;
    if (peek_byte() == '+' || peek_byte() == '-') positive_exponent = text_[pos_++] == '+';
    if (at_end()) fail("EOF while parsing a value");
    if (!is_ascii_digit(text_[pos_++])) fail("invalid number");
    std::int64_t exponent = text_[pos_ - 1] - '0';
    while (is_ascii_digit(static_cast<char>(peek_byte()))) {
      exponent = exponent * 10 + (text_[pos_++] - '0');
      if (exponent > INT32_MAX) {
        // An exponent this long is only a number when the result is zero.
        if (nonzero && positive_exponent) fail("number out of range");
        while (is_ascii_digit(static_cast<char>(peek_byte()))) ++pos_;
        return Value(positive ? 0.0 : -0.0);
      }
    }
  }
  if (!is_float) {
    if (positive) return Value(significand);
    if (significand == 0) return Value(-0.0);
    if (significand <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      return Value(static_cast<std::int64_t>(0 - significand));
    }
  }
  return Value(read_double(start, pos_));
}

// The value of the well-formed number text [begin, end).
double Reader::read_double(std::size_t begin, std::size_t end) const {
  const char* first = text_.data() + begin;
  const char* last = text_.data() + end;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc()) {
    if (std::isinf(value)) fail("number out of range");
    return value;
  }
  // Out of range: too large is a failure, too small reads as zero.
  if (decimal_exponent(std::string_view(first, static_cast<std::size_t>(last - first))) >= 0) {
    fail("number out of range");
  }
  return *first == '-' ? -0.0 : 0.0;
}

Value parse(std::string_view text) {
  Reader reader(text);
  Value value = reader.read_value();
  reader.finish();
  return value;
}

// ---- Writers ----

void append_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run_start, i - run_start);
    run_start = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out.append(text, run_start, text.size() - run_start);
  out += '"';
}

namespace {

// Shortest round-trip digits of a finite nonzero |value| and the power of
// ten of the first digit.
struct Digits {
  char text[24];
  std::size_t count = 0;
  int exponent = 0;
};

Digits shortest_digits(double magnitude) {
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  std::string_view s(buffer, static_cast<std::size_t>(result.ptr - buffer));
  Digits digits;
  std::size_t e = s.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') digits.text[digits.count++] = s[i];
  }
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), digits.exponent);
  return digits;
}

// Lays digits out in plain decimal notation, with ".0" when there is no
// fraction.
void append_plain(std::string& out, const Digits& d) {
  std::string_view digits(d.text, d.count);
  auto count = static_cast<int>(d.count);
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += digits;
  } else if (d.exponent + 1 >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(d.exponent + 1 - count), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(d.exponent + 1));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(d.exponent + 1));
  }
}

}  // namespace

void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  double magnitude = std::fabs(value);
  if (magnitude == 0) {
    out += "0.0";
    return;
  }
  Digits d = shortest_digits(magnitude);
  if (d.exponent >= -5 && d.exponent < 16) {
    append_plain(out, d);
    return;
  }
  out += d.text[0];
  if (d.count > 1) {
    out += '.';
    out.append(d.text + 1, d.count - 1);
  }
  out += 'e';
  out += std::to_string(d.exponent);
}

void append_plain_double(std::string& out, double value) {
  if (std::signbit(value)) out += '-';
  double magnitude = std::fabs(value);
  if (magnitude == 0) {
    out += "0.0";
    return;
  }
  append_plain(out, shortest_digits(magnitude));
}

std::string describe_value(const Value& value, Spelling spelling) {
  std::string out;
  switch (value.kind()) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Bool:
      return *value.get_if<bool>() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Unsigned:
      return "integer `" + std::to_string(*value.get_if<std::uint64_t>()) + "`";
    case Value::Kind::Negative:
      return "integer `" + std::to_string(*value.get_if<std::int64_t>()) + "`";
    case Value::Kind::Float:
      out = "floating point `";
      if (spelling == Spelling::Json) {
        append_double(out, *value.get_if<double>());
      } else {
        append_plain_double(out, *value.get_if<double>());
      }
      return out + "`";
    case Value::Kind::String:
      out = "string ";
      if (spelling == Spelling::Json) {
        append_string(out, *value.get_if<std::string>());
      } else {
        append_debug_quoted(out, *value.get_if<std::string>());
      }
      return out;
    case Value::Kind::Array:
      return "sequence";
    case Value::Kind::Object:
      return "map";
  }
  return out;
}

namespace {

template <typename T>
void append_integer(std::string& out, T number) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

class Writer {
 public:
  Writer(bool pretty, const Value* marked, Extent* extent)
      : pretty_(pretty), marked_(marked), extent_(extent) {}

  std::string take() { return std::move(out_); }

  void write(const Value& value, std::size_t indent) {
    if (&value == marked_) extent_->begin = out_.size();
    switch (value.kind()) {
      case Value::Kind::Null:
        out_ += "null";
        break;
      case Value::Kind::Bool:
        out_ += *value.get_if<bool>() ? "true" : "false";
        break;
      case Value::Kind::Unsigned:
        append_integer(out_, *value.get_if<std::uint64_t>());
        break;
      case Value::Kind::Negative:
        append_integer(out_, *value.get_if<std::int64_t>());
        break;
      case Value::Kind::Float:
        append_double(out_, *value.get_if<double>());
        break;
      case Value::Kind::String:
        append_string(out_, *value.get_if<std::string>());
        break;
      case Value::Kind::Array:
        write_array(*value.get_if<Array>(), indent);
        break;
      case Value::Kind::Object:
        write_object(*value.get_if<Object>(), indent);
        break;
    }
    if (&value == marked_) extent_->end = out_.size();
  }

 private:
  bool pretty_;
  const Value* marked_;
  Extent* extent_;
  std::string out_;

  void open_item(std::size_t indent, bool first) {
    if (!first) out_ += ',';
    if (pretty_) {
      out_ += '\n';
      out_.append(indent, ' ');
    }
  }

  void close(std::size_t indent, char bracket) {
    if (pretty_) {
      out_ += '\n';
      out_.append(indent, ' ');
    }
    out_ += bracket;
  }

  void write_array(const Array& elements, std::size_t indent) {
    out_ += '[';
    if (elements.empty()) {
      out_ += ']';
      return;
    }
    bool first = true;
    for (const Value& element : elements) {
      open_item(indent + 2, first);
      first = false;
      write(element, indent + 2);
    }
    close(indent, ']');
  }

  void write_object(const Object& object, std::size_t indent) {
    out_ += '{';
    if (object.empty()) {
      out_ += '}';
      return;
    }
    bool first = true;
    for (const Member& member : object) {
      open_item(indent + 2, first);
      first = false;
      append_string(out_, member.name);
      out_ += pretty_ ? ": " : ":";
      write(member.value, indent + 2);
    }
    close(indent, '}');
  }
};

}  // namespace

std::string write_compact(const Value& value) {
  Writer writer(false, nullptr, nullptr);
  writer.write(value, 0);
  return writer.take();
}

std::string write_pretty(const Value& value, const Value* marked, Extent* extent) {
  Writer writer(true, extent ? marked : nullptr, extent);
  writer.write(value, 0);
  return writer.take();
}

// ---- Diagnostic quoting ----

namespace {

// Code point ranges that diagnostics show as \u{hex}: controls, format
// characters, separators other than the space, surrogates, private use and
// noncharacters, and combining marks (which would otherwise attach to the
// quote or the character before them).
struct Range {
  char32_t first;
  char32_t last;
};

#include "json_unprintable.inc"

bool shown_as_escape(char32_t cp) {
  auto it = std::upper_bound(std::begin(UNPRINTABLE), std::end(UNPRINTABLE), cp,
                             [](char32_t c, const Range& r) { return c < r.first; });
  return it != std::begin(UNPRINTABLE) && cp <= std::prev(it)->last;
}

char32_t decode_utf8(std::string_view bytes, std::size_t length) {
  auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
  };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
  }
}

void append_code_escape(std::string& out, char32_t cp) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(cp), 16);
  out += "\\u{";
  out.append(buffer, result.ptr);
  out += '}';
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = utf8_sequence_length(text.substr(i));
    if (length == 0) {
      // Not UTF-8 (only possible for text that did not come from the
      // reader): show the byte as the replacement character would be.
      out += "\\u{fffd}";
      ++i;
      continue;
    }
    char32_t cp = decode_utf8(text.substr(i), length);
    switch (cp) {
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (shown_as_escape(cp)) {
          append_code_escape(out, cp);
        } else {
          out.append(text, i, length);
        }
    }
    i += length;
  }
  out += '"';
}

}  // namespace velmora::json
