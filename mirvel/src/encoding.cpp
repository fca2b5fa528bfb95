#include "mirvel/encoding.hpp"

#include <string>

#include "mirvel/unicode_text.hpp"
#include "velmora/utf8.hpp"

namespace mirvel::encoding {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

using velmora::utf8::Step;
using velmora::utf8::step_at;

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
  if (is_valid_utf8(bytes)) return "utf-8";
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

std::optional<Utf8Error> first_utf8_error(std::string_view bytes) {
  const std::size_t valid = velmora::utf8::valid_up_to(bytes);
  if (valid == bytes.size()) return std::nullopt;
  const Step step = step_at(bytes, valid);
  return Utf8Error{valid, step.truncated ? std::nullopt : std::optional(step.length)};
}

bool is_valid_utf8(std::string_view bytes) {
  return velmora::utf8::is_valid(bytes);
}

std::string decode_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t valid_from = 0;
  // Runs of ASCII, most of any text, are stepped over eight bytes at a time.
  for (std::size_t at = unicode_text::next_non_ascii(bytes, 0); at < bytes.size();
       at = unicode_text::next_non_ascii(bytes, at)) {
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
