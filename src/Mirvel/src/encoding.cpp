#include "mirvel/encoding.hpp"

#include <string>

namespace mirvel::encoding {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// One step of UTF-8 decoding at a position: either a whole valid character,
// or the invalid sequence to skip (its length, and whether the input ended
// before the sequence could be judged complete).
struct Step {
  std::size_t length;
  bool valid;
  bool truncated;
};

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

Step step_at(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const std::size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true, false};

  std::size_t need;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    need = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    need = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (in_range(lead, 0xF0, 0xF4)) {
    need = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false, false};
  }

  for (std::size_t i = 1; i < need; ++i) {
    if (i >= left) return {i, false, true};
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (!in_range(byte(i), low, high)) return {i, false, false};
  }
  return {need, true, false};
}

bool starts_with_bytes(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::string_view classify(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF"sv)) return "utf-8-bom";
  if (starts_with_bytes(bytes, "\xFF\xFE\x00\x00"sv)) return "utf-32-le";
  if (starts_with_bytes(bytes, "\x00\x00\xFE\xFF"sv)) return "utf-32-be";
  if (starts_with_bytes(bytes, "\xFF\xFE"sv)) return "utf-16-le";
  if (starts_with_bytes(bytes, "\xFE\xFF"sv)) return "utf-16-be";
  if (bytes.find('\0') != std::string_view::npos) return "utf-16-no-bom";
  if (!validate_utf8(bytes)) return "utf-8";
  return "non-utf8-legacy";
}

std::uint64_t count_replacement_chars(std::string_view text) {
  std::uint64_t count = 0;
  for (std::size_t at = text.find(REPLACEMENT); at != std::string_view::npos;
       at = text.find(REPLACEMENT, at + REPLACEMENT.size())) {
    ++count;
  }
  return count;
}

std::string Utf8Error::debug() const {
  std::string text = "Utf8Error { valid_up_to: " + std::to_string(valid_up_to) + ", error_len: ";
  text += error_len ? "Some(" + std::to_string(*error_len) + ")" : std::string("None");
  return text + " }";
}

std::optional<Utf8Error> validate_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Step step = step_at(bytes, at);
    if (!step.valid) {
      Utf8Error error{at, std::nullopt};
      if (!step.truncated) error.error_len = step.length;
      return error;
    }
    at += step.length;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) { return !validate_utf8(bytes).has_value(); }

std::string decode_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t valid_from = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Step step = step_at(bytes, at);
    if (!step.valid) {
      text.append(bytes.substr(valid_from, at - valid_from));
      text.append(REPLACEMENT);
      valid_from = at + step.length;
    }
    at += step.length;
  }
  text.append(bytes.substr(valid_from));
  return text;
}

}  // namespace mirvel::encoding
