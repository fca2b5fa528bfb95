#include "ooxpack/reader/number.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "ooxpack/reader/failure.hpp"
#include "velmora/ascii.hpp"

namespace ooxpack::reader::number {

namespace {

using errors::IntErrorKind;

// Parses within [min, max]; the kind of the failure, if any, goes to `kind`.
std::optional<std::int64_t> parse_bounded(std::string_view text, bool is_signed, std::uint64_t max,
                                          std::uint64_t min_magnitude, IntErrorKind& kind) {
  if (text.empty()) {
    kind = IntErrorKind::Empty;
    return std::nullopt;
  }
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (text.empty() || (negative && !is_signed)) {
      kind = IntErrorKind::InvalidDigit;
      return std::nullopt;
    }
  }
  const std::uint64_t limit = negative ? min_magnitude : max;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (char c : text) {
    if (c < '0' || c > '9') {
      kind = IntErrorKind::InvalidDigit;
      return std::nullopt;
    }
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (overflow || magnitude > (limit - digit) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (overflow) {
    kind = negative ? IntErrorKind::NegOverflow : IntErrorKind::PosOverflow;
    return std::nullopt;
  }
  // Magnitudes here fit: unsigned values are returned through the caller's
  // reinterpretation, signed ones are at most 2^31.
  return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

std::uint64_t parse_unsigned(std::string_view text, std::uint64_t max) {
  IntErrorKind kind{};
  const auto value = parse_bounded(text, false, max, 0, kind);
  if (!value) failure::fail(errors::num_error(kind));
  return static_cast<std::uint64_t>(*value);
}

using velmora::is_ascii_digit;

bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

// Digits with an optional point (at least one digit), then an optional
// exponent with at least one digit.
bool is_decimal(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
    if (i == exponent_start) return false;
  }
  return i == text.size();
}

// A decimal number written with a fraction or an exponent; none when the
// text is not such a number.
std::optional<double> decimal_value(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (body.find_first_of(".eE") == std::string_view::npos || !is_decimal(body)) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // A tiny exponent gives 0; a huge one overflows below.
    const std::size_t e = body.find_first_of("eE");
    value = e + 1 < body.size() && body[e + 1] == '-' ? 0.0 : HUGE_VAL;
  }
  return text.front() == '-' ? -value : value;
}

// Rounds to the nearest integer, halves away from zero, for a value below
// 2^62 in magnitude (the library's round would bring in the maths library).
std::int64_t round_half_away(double value) {
  auto whole = static_cast<std::int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

constexpr double ROUNDING_LIMIT = 4611686018427387904.0;  // 2^62

// A measure's value, or why there is none.
struct Measured {
  std::optional<std::int64_t> value;
  IntErrorKind kind{};
};

// The value rounded into [-min_magnitude, max]; PosOverflow or NegOverflow
// beyond.
Measured rounded_within(double value, std::uint64_t max, std::uint64_t min_magnitude) {
  if (!(value < ROUNDING_LIMIT)) return {std::nullopt, IntErrorKind::PosOverflow};
  if (!(value > -ROUNDING_LIMIT)) return {std::nullopt, IntErrorKind::NegOverflow};
  const std::int64_t rounded = round_half_away(value);
  if (rounded > 0 && static_cast<std::uint64_t>(rounded) > max) {
    return {std::nullopt, IntErrorKind::PosOverflow};
  }
  if (rounded < 0 && static_cast<std::uint64_t>(-rounded) > min_magnitude) {
    return {std::nullopt, IntErrorKind::NegOverflow};
  }
  return {rounded};
}

// The value of an optional minus and digits with an optional fraction of
// one or more digits, directly followed by `suffix`; none for other text.
std::optional<double> value_before(std::string_view text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return std::nullopt;
  std::string_view body = text.substr(0, text.size() - suffix.size());
  const bool negative = body.starts_with('-');
  if (negative) body.remove_prefix(1);
  const std::size_t point = body.find('.');
  const std::string_view whole = body.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), is_ascii_digit);
  };
  if (!all_digits(whole) || (point != std::string_view::npos && !all_digits(fraction))) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for a double: a huge value, or 0 below one.
    value = whole.find_first_not_of('0') == std::string_view::npos ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

// A measure written with a unit, in points; none for other text.
std::optional<double> points_of(std::string_view text) {
  struct UnitName {
    std::string_view name;
    double points;
  };
  // "pi" is another name of the pica, as the schemas list it.
  static constexpr std::array<UnitName, 6> UNITS = {{{"in", 72.0},
                                                     {"pt", 1.0},
                                                     {"pc", 12.0},
                                                     {"pi", 12.0},
                                                     {"cm", 72.0 / 2.54},
                                                     {"mm", 72.0 / 25.4}}};
  if (text.size() < 2) return std::nullopt;
  for (const UnitName& unit : UNITS) {
    if (const auto value = value_before(text, unit.name)) return *value * unit.points;
  }
  return std::nullopt;
}

// The measure written with a unit in the count `unit` takes; none for other
// text or a count that takes none.
std::optional<double> with_unit(std::string_view text, Unit unit) {
  if (unit == Unit::Count) return std::nullopt;
  const auto points = points_of(text);
  if (!points) return std::nullopt;
  return *points * (unit == Unit::Twips ? 20.0 : 2.0);
}

// An integer within [-min_magnitude, max], or a decimal number or a measure
// with a unit rounded into it (a rounded value must also stay below 2^62);
// the integer parser's failure when the text is neither.
Measured measure_of(std::string_view text, bool is_signed, std::uint64_t max,
                    std::uint64_t min_magnitude, Unit unit) {
  IntErrorKind kind{};
  if (const auto value = parse_bounded(text, is_signed, max, min_magnitude, kind)) return {value};
  // A minus sign stays invalid on an unsigned measure, as on an integer.
  const bool minus_on_unsigned = !is_signed && text.front() == '-';
  if (kind != IntErrorKind::InvalidDigit || minus_on_unsigned) return {std::nullopt, kind};
  auto value = decimal_value(text);
  if (!value) value = with_unit(text, unit);
  if (!value) return {std::nullopt, kind};
  return rounded_within(*value, max, min_magnitude);
}

std::int64_t parse_measure(std::string_view text, bool is_signed, std::uint64_t max,
                           std::uint64_t min_magnitude, Unit unit) {
  const Measured measured = measure_of(text, is_signed, max, min_magnitude, unit);
  if (!measured.value) failure::fail(errors::num_error(measured.kind));
  return *measured.value;
}

// The measure, or the nearer limit for one beyond them; none for text that
// is no number.
std::optional<std::int64_t> clamped_measure(std::string_view text, bool is_signed,
                                            std::uint64_t max, std::uint64_t min_magnitude,
                                            Unit unit) {
  const Measured measured = measure_of(text, is_signed, max, min_magnitude, unit);
  if (measured.value) return measured.value;
  if (measured.kind == IntErrorKind::PosOverflow) return static_cast<std::int64_t>(max);
  if (measured.kind == IntErrorKind::NegOverflow) return -static_cast<std::int64_t>(min_magnitude);
  return std::nullopt;
}

}  // namespace

std::int32_t parse_measure_i32(std::string_view text, Unit unit) {
  return static_cast<std::int32_t>(parse_measure(
      text, true, std::numeric_limits<std::int32_t>::max(), std::uint64_t{1} << 31, unit));
}

std::uint32_t parse_measure_u32(std::string_view text) {
  return static_cast<std::uint32_t>(
      parse_measure(text, false, std::numeric_limits<std::uint32_t>::max(), 0, Unit::Count));
}

std::uint64_t parse_measure_u64(std::string_view text, Unit unit) {
  return static_cast<std::uint64_t>(
      parse_measure(text, false, std::numeric_limits<std::uint64_t>::max(), 0, unit));
}

std::optional<std::int32_t> clamped_measure_i32(std::string_view text, Unit unit) {
  const auto value = clamped_measure(text, true, std::numeric_limits<std::int32_t>::max(),
                                     std::uint64_t{1} << 31, unit);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::optional<std::uint32_t> clamped_measure_u32(std::string_view text) {
  const auto value =
      clamped_measure(text, false, std::numeric_limits<std::uint32_t>::max(), 0, Unit::Count);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::int64_t> parse_qualified_width(std::string_view text) {
  auto value = value_before(text, "%");
  if (value) {
    *value *= 50.0;
  } else {
    value = with_unit(text, Unit::Twips);
  }
  if (!value) return std::nullopt;
  if (*value<ROUNDING_LIMIT&& * value> - ROUNDING_LIMIT) return round_half_away(*value);
  return truncate_i64(*value);
}

std::optional<std::uint64_t> try_parse_measure_u64(std::string_view text) {
  std::uint64_t value = 0;
  if (failure::caught([&] { value = parse_measure_u64(text); })) return std::nullopt;
  return value;
}

std::uint64_t parse_u64(std::string_view text) {
  return parse_unsigned(text, std::numeric_limits<std::uint64_t>::max());
}

std::uint32_t parse_u32(std::string_view text) {
  return static_cast<std::uint32_t>(
      parse_unsigned(text, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t parse_i32(std::string_view text) {
  IntErrorKind kind{};
  const auto value = parse_bounded(text, true, std::numeric_limits<std::int32_t>::max(),
                                   std::uint64_t{1} << 31, kind);
  if (!value) failure::fail(errors::num_error(kind));
  return static_cast<std::int32_t>(*value);
}

std::optional<std::uint64_t> parse_range_id(std::string_view text) {
  IntErrorKind kind{};
  if (const auto id =
          parse_bounded(text, false, std::numeric_limits<std::uint64_t>::max(), 0, kind)) {
    return static_cast<std::uint64_t>(*id);
  }
  std::string_view digits = text;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_ascii_digit)) parse_u64(text);
  return std::nullopt;
}

double parse_f64(std::string_view text) {
  if (text.empty()) failure::fail(errors::num_float_error(errors::FloatErrorKind::Empty));
  bool negative = false;
  std::string_view body = text;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (!is_decimal(body)) failure::fail(errors::num_float_error(errors::FloatErrorKind::Invalid));
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, as the
    // exponent's sign says.
    const std::size_t e = body.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return sign * value;
}

std::int64_t truncate_i64(double value) {
  if (std::isnan(value)) return 0;
  constexpr double max = 9223372036854775807.0;  // 2^63, the first value above the limit
  if (value >= max) return std::numeric_limits<std::int64_t>::max();
  if (value <= -max) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace ooxpack::reader::number
