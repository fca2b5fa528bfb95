/*
 * Turns JSON text into a Value tree and a Value tree back into compact JSON text. Parsing moves a
 * single cursor over the input: read_value picks a reader by the first character and recurses
 * through arrays and objects, and a false result unwinds all the way to nullopt. Writing visits
 * the stored variant and appends every piece to one string, with write_to and WriteVisitor calling
 * each other for nested values. Strings and doubles have their own writers, which callers can also
 * use by themselves.
 */
#include "mirvel/telemetry/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mirvel::telemetry::json {
namespace {

// Recursive-descent reader over the text; every step returns false on the first fault.
class Reader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Value> document() {
    Value value;
    skip_space();
    if (!read_value(value, 0)) return std::nullopt;
    skip_space();
    // Only white space may follow the value: "1 2" gives nullopt. Empty text has already failed in
    // read_value.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Indexes without a bounds check, so callers test at_end() first.
  char peek() const { return text_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  // The cursor moves only on a match. substr clips at the end of the text, so a word cut short
  // compares unequal instead of being read past the end.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // The cursor must already be on the value's first character. `out` may be set even when the
  // result is false: "nul" stores null and then fails, so a caller must drop the value on failure.
  bool read_value(Value& out, std::size_t depth) {
    if (at_end()) return false;
    switch (peek()) {
      case 'n':
        out = nullptr;
        return literal("null");
      case 't':
        out = true;
        return literal("true");
      case 'f':
        out = false;
        return literal("false");
      case '"': {
        std::string s;
        if (!read_string(s)) return false;
        out = std::move(s);
        return true;
      }
      case '[':
        // Depth counts open containers: a top-level array gets 1, an array inside it 2. Items are
        // read with their container's depth, so scalars add nothing.
        return read_array(out, depth + 1);
      case '{':
        return read_object(out, depth + 1);
      default:
        return read_number(out);
    }
  }

  bool read_array(Value& out, std::size_t depth) {
    // Bounds the recursion, which would otherwise use stack in step with the nesting of the input.
    // MAX_DEPTH levels are accepted, one more is a fault.
    if (depth > MAX_DEPTH) return false;
    ++pos_;
    Array items;
    skip_space();
    // The empty array is settled before the loop, because the loop demands a value after the
    // bracket and after each comma. That demand is also what makes "[1,]" a fault.
    if (!at_end() && peek() == ']') {
      ++pos_;
      out = std::move(items);
      return true;
    }
    while (true) {
      skip_space();
      Value item;
      if (!read_value(item, depth)) return false;
      items.push_back(std::move(item));
      skip_space();
      if (at_end()) return false;
      const char c = text_[pos_++];
      if (c == ']') break;
      if (c != ',') return false;
    }
    out = std::move(items);
    return true;
  }

  bool read_object(Value& out, std::size_t depth) {
    if (depth > MAX_DEPTH) return false;
    ++pos_;
    Object members;
    skip_space();
    if (!at_end() && peek() == '}') {
      ++pos_;
      out = std::move(members);
      return true;
    }
    while (true) {
      skip_space();
      std::string name;
      // read_string steps over its first character unchecked, so the opening quote has to be
      // tested here.
      if (at_end() || peek() != '"' || !read_string(name)) return false;
      skip_space();
      if (at_end() || text_[pos_++] != ':') return false;
      skip_space();
      Value value;
      if (!read_value(value, depth)) return false;
      // A repeated name keeps its last value: {"a":1,"a":2} gives one member, 2.
      members.insert_or_assign(std::move(name), std::move(value));
      skip_space();
      if (at_end()) return false;
      const char c = text_[pos_++];
      if (c == '}') break;
      if (c != ',') return false;
    }
    out = std::move(members);
    return true;
  }

  bool read_hex4(unsigned& out) {
    // The subtraction cannot wrap, since the cursor never passes the end of the text.
    if (text_.size() - pos_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      // Each digit pushes the earlier ones up four bits: "00e9" goes through 0, 0, 0xe and 0xe9.
      out <<= 4;
      if (c >= '0' && c <= '9') {
        out |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        out |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        out |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // The lead byte holds the top bits and marks the length; each later byte holds six more bits
  // under 0x80. U+20AC takes the three-byte branch and becomes E2 82 AC.
  static void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // A \u escape, with a surrogate pair read as one code point; a lone surrogate is a fault.
  bool read_unicode_escape(std::string& out) {
    unsigned high;
    if (!read_hex4(high)) return false;
    if (high >= 0xDC00 && high <= 0xDFFF) return false;
    if (high < 0xD800 || high > 0xDBFF) {
      append_utf8(out, high);
      return true;
    }
    unsigned low;
    if (!literal("\\u") || !read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
    return true;
  }

  // Starts on the opening quote. Text that ends before the closing quote leaves the loop and is a
  // fault.
  bool read_string(std::string& out) {
    ++pos_;
    while (!at_end()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // Control characters must come escaped. Without the cast, bytes from 0x80 up would be
      // negative where char is signed, and all non-ASCII text would be refused.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return false;
      switch (text_[pos_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          if (!read_unicode_escape(out)) return false;
          break;
        default:
          return false;
      }
    }
    return false;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?; an integer that fits 64 bits stays exact.
  bool read_number(Value& out) {
    const std::size_t start = pos_;
    const bool negative = !at_end() && peek() == '-';
    if (negative) ++pos_;
    if (at_end()) return false;
    // A leading zero stands alone: in "012" the number ends after the 0, and the "12" left over
    // makes the caller fail.
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    bool integer = true;
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (!digits()) return false;
      integer = false;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (!digits()) return false;
      integer = false;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // Unsigned whole numbers are stored as uint64 and negative ones as int64, so 5 and -5 hold
    // different types. One that overflows its type falls through to the double below:
    // 18446744073709551616 is kept as about 1.8e19.
    if (integer && !negative) {
      std::uint64_t u;
      if (std::from_chars(first, last, u).ec == std::errc()) {
        out = u;
        return true;
      }
    } else if (integer) {
      std::int64_t i;
      if (std::from_chars(first, last, i).ec == std::errc()) {
        out = i;
        return true;
      }
    }
    double d;
    const auto result = std::from_chars(first, last, d);
    // A magnitude too large for a double, such as 1e999, is a fault and does not become infinity.
    if (result.ec == std::errc::result_out_of_range) return false;
    if (result.ec != std::errc() || result.ptr != last) return false;
    out = d;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

void write_to(std::string& out, const Value& value);

void write_string(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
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
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += HEX[byte >> 4];
          out += HEX[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The overload follows the stored type, so integers are printed digit for digit and never pass
// through double, which cannot hold all of them beyond 2^53.
struct WriteVisitor {
  std::string& out;
  void operator()(std::nullptr_t) const { out += "null"; }
  void operator()(bool b) const { out += b ? "true" : "false"; }
  void operator()(std::uint64_t u) const { out += std::to_string(u); }
  void operator()(std::int64_t i) const { out += std::to_string(i); }
  void operator()(double d) const { out += write_number(d); }
  void operator()(const std::string& s) const { write_string(out, s); }
  void operator()(const Array& items) const {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ',';
      write_to(out, items[i]);
    }
    out += ']';
  }
  void operator()(const Object& members) const {
    out += '{';
    bool first = true;
    for (const auto& [name, value] : members) {
      if (!first) out += ',';
      first = false;
      write_string(out, name);
      out += ':';
      write_to(out, value);
    }
    out += '}';
  }
};

void write_to(std::string& out, const Value& value) {
  std::visit(WriteVisitor{out}, static_cast<const ValueVariant&>(value));
}

}  // namespace

std::optional<Value> parse(std::string_view text) {
  return Reader(text).document();
}

std::string write(const Value& value) {
  std::string out;
  write_to(out, value);
  return out;
}

std::string quote(std::string_view text) {
  std::string out;
  write_string(out, text);
  return out;
}

std::string write_number(double value) {
  // JSON has no form for infinity or NaN; they are written as null and so read back as null.
  if (!std::isfinite(value)) return "null";
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]x.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  // atoi needs a terminated string, which the view is not, hence the copy. It accepts the sign, so
  // "+03" gives 3.
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

  std::string out;
  // The sign is written first and cut off, so that the count below covers digits only. Negative
  // zero comes out as -0.0.
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  // The value is 0.digits times 10 to the power `point`.
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;
  if (point >= length && point <= 16) {
    // 1500 is 1.5e+03: digits "15", point 4, so two zeros are added and the result is 1500.0. The
    // ".0" makes it read back as a double, not an integer.
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    // 12.5 is 1.25e+01: digits "125", point 2. The point lies inside the digits here, so the
    // fraction is never empty.
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    // 0.00025 is 2.5e-04: digits "25", point -3, so three zeros stand between "0." and the digits.
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    // Very large and very small values keep an exponent, one less than `point` because one digit
    // stands before the dot: 1.5e-7 has point -6 and is written 1.5e-7.
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

}  // namespace mirvel::telemetry::json
