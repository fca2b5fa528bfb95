#pragma once

// Many short texts kept one after another in one string, each behind its
// length, so that they cost their bytes and not a heap block each: the lines
// of the notes waiting for their block's end, the cells of a table waiting
// for its last row.

#include <cstdint>
#include <string>
#include <string_view>

namespace mirvel::formatter {

class PackedTexts {
 public:
  // The length goes before the text seven bits a byte, the low ones first,
  // the high bit set on every byte but the last: one byte for a short text.
  void push_back(std::string_view text) {
    std::uint64_t length = text.size();
    for (; length >= 0x80; length >>= 7) packed_ += static_cast<char>(0x80 | (length & 0x7F));
    packed_ += static_cast<char>(length);
    packed_ += text;
  }

  bool empty() const { return packed_.empty(); }
  void release() { std::string().swap(packed_); }

  // The text that starts at `at`, 0 for the first, which then moves on to
  // the next; none at the end.
  std::string_view next(std::size_t& at) const {
    if (at >= packed_.size()) return {};
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(packed_[at++]);
      length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    const std::string_view text = std::string_view(packed_).substr(at, length);
    at += length;
    return text;
  }

  // Calls `visit` with each text, in order.
  template <typename Visit>
  void for_each(const Visit& visit) const {
    for (std::size_t at = 0; at < packed_.size();) visit(next(at));
  }

 private:
  std::string packed_;
};

}  // namespace mirvel::formatter
