#pragma once

// The project's one UTF-8 validator: well-formed sequences only (no overlong
// forms, no surrogates, nothing above U+10FFFF), stepped one sequence at a
// time so that callers can report, replace or skip what is invalid; and its
// one encoder.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velmora::utf8 {

// One step of decoding at a position: a whole valid sequence, or the invalid
// bytes to skip (the lead byte and the continuation bytes that fitted it), and
// whether the text ended before the sequence could be judged complete.
struct Step {
  std::size_t length;
  bool valid;
  bool truncated;
};

// The step at byte `at` (which must be inside `bytes`).
inline Step step_at(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true, false};
  std::size_t need = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false, false};
  }
  const std::size_t left = bytes.size() - at;
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= left) return {i, false, true};
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (byte(i) < low || byte(i) > high) return {i, false, false};
  }
  return {need, true, false};
}

// Whether any byte of the `WORDS` eight-byte words from `at` has its high
// bit set: the words are joined first and looked at once, the loop laid out
// in full so that each word costs one load and one "or".
template <std::size_t WORDS>
bool any_high_bit(const char* at) {
  std::uint64_t joined = 0;
#pragma GCC unroll 8
  for (std::size_t i = 0; i < WORDS; ++i) {
    std::uint64_t word;
    std::memcpy(&word, at + i * sizeof word, sizeof word);
    joined |= word;
  }
  return (joined & 0x8080808080808080u) != 0;
}

// The number of bytes before the first invalid sequence (the whole size when
// there is none).
inline std::size_t valid_up_to(std::string_view bytes) {
  // Markup and most text are ASCII: 64 or eight bytes without a high bit
  // are passed over at once.
  constexpr std::size_t WORD = sizeof(std::uint64_t);
  constexpr std::size_t STRETCH = 8 * WORD;
  const char* const data = bytes.data();
  std::size_t at = 0;
  for (;;) {
    while (bytes.size() - at >= STRETCH && !any_high_bit<STRETCH / WORD>(data + at)) at += STRETCH;
    while (bytes.size() - at >= WORD && !any_high_bit<1>(data + at)) at += WORD;
    if (at == bytes.size()) return at;
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Step step = step_at(bytes, at);
    if (!step.valid) return at;
    at += step.length;
  }
}

// Whether the bytes are well-formed UTF-8.
inline bool is_valid(std::string_view bytes) {
  return valid_up_to(bytes) == bytes.size();
}

// Appends the UTF-8 form of a Unicode scalar value.
inline void append_utf8(std::string& out, char32_t c) {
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

}  // namespace velmora::utf8
