#include "ooxpack/reader/lenient.hpp"

#include "ooxpack/reader/failure.hpp"

namespace ooxpack::reader::lenient {

namespace {

// Enough of a value to recognise it; a value may be any length.
constexpr std::size_t SHOWN_BYTES = 40;

std::string shown(std::string_view text) {
  if (text.size() <= SHOWN_BYTES) return std::string(text);
  std::size_t end = SHOWN_BYTES;
  // Cut before a character, not inside one.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

template <typename Parse>
auto strict(Parse parse) -> std::optional<decltype(parse())> {
  try {
    return parse();
  } catch (const failure::ReaderFailure&) {
    return std::nullopt;
  }
}

// The value as the strict parse reads it; else `fallback`'s reading, with
// a warning.
template <typename Parse, typename Fallback>
auto read(std::string_view text, Place place, Parse parse, Fallback fallback)
    -> std::optional<decltype(parse())> {
  if (auto value = strict(parse)) return value;
  const auto value = fallback();
  if (value) {
    warn(place, text, "beyond the limits of its values", std::to_string(*value));
  } else {
    warn(place, text, "not a number it can take", "absent");
  }
  return value;
}

}  // namespace

void warn(Place place, std::string_view text, std::string_view fault, std::string_view reading) {
  if (!failure::first_in_part(std::string(place.element) + " " + std::string(place.attribute))) {
    return;
  }
  const std::string* part = failure::part_being_read();
  const std::string where = part == nullptr ? "" : " in " + *part;
  failure::warn("The attribute w:" + std::string(place.attribute) +
                " of w:" + std::string(place.element) + where + " holds \"" + shown(text) + "\", " +
                std::string(fault) + "; it is read as " + std::string(reading));
}

std::optional<std::uint64_t> u64(std::string_view text, Place place) {
  return read(
      text, place, [&] { return number::parse_u64(text); },
      [] { return std::optional<std::uint64_t>(); });
}

std::optional<std::int32_t> i32(std::string_view text, Place place) {
  return read(
      text, place, [&] { return number::parse_i32(text); },
      [] { return std::optional<std::int32_t>(); });
}

std::optional<std::uint64_t> measure_u64(std::string_view text, number::Unit unit, Place place) {
  return read(
      text, place, [&] { return number::parse_measure_u64(text, unit); },
      [] { return std::optional<std::uint64_t>(); });
}

std::optional<std::int32_t> measure_i32(std::string_view text, number::Unit unit, Place place) {
  return read(
      text, place, [&] { return number::parse_measure_i32(text, unit); },
      [&] { return number::clamped_measure_i32(text, unit); });
}

std::optional<std::uint32_t> measure_u32(std::string_view text, Place place) {
  return read(
      text, place, [&] { return number::parse_measure_u32(text); },
      [&] { return number::clamped_measure_u32(text); });
}

std::optional<double> f64(std::string_view text, Place place) {
  const auto value = strict([&] { return number::parse_f64(text); });
  if (!value) warn(place, text, "not a number it can take", "absent");
  return value;
}

}  // namespace ooxpack::reader::lenient
