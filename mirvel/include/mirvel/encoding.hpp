#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvel::encoding {

// The encoding class of raw input bytes, judged by byte-order mark, zero
// bytes and UTF-8 validity: "utf-8-bom", "utf-32-le", "utf-32-be",
// "utf-16-le", "utf-16-be", "utf-16-no-bom", "utf-8" or "non-utf8-legacy".
std::string_view classify(std::string_view bytes);

// The number of U+FFFD characters in a UTF-8 text.
std::uint64_t count_replacement_chars(std::string_view text);

// Where UTF-8 decoding of a byte sequence stopped: the number of valid bytes
// before the bad sequence and the length of that sequence (absent when the
// input ends inside a character).
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> error_len;

  bool operator==(const Utf8Error&) const = default;

  // "Utf8Error { valid_up_to: 3, error_len: Some(1) }".
  std::string debug() const;
};

// The first decoding error of the bytes, or nothing when they are valid UTF-8.
std::optional<Utf8Error> first_utf8_error(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8, each invalid sequence (its maximal valid
// prefix, or one byte) replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes);

}  // namespace mirvel::encoding
