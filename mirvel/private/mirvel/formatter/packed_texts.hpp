#pragma once

// Many short texts kept one after another, each behind its length, so that
// they cost their bytes and not a heap block each: the lines of the notes
// waiting for their block's end, the cells of a table waiting for its last
// row. They go into chunks that are never moved once reserved, each twice
// the one before up to a megabyte: growing never copies what is kept, so
// that the peak stays near the texts' own size (one string grown by doubling
// holds the old and the new buffer at once, three times the texts).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirvel::formatter {

class PackedTexts {
 public:
  // Where next() reads: a chunk and a byte in it.
  struct Cursor {
    std::size_t chunk = 0;
    std::size_t at = 0;
  };

  // The length goes before the text seven bits a byte, the low ones first,
  // the high bit set on every byte but the last: one byte for a short text.
  void push_back(std::string_view text) {
    std::string& chunk = chunk_with_room(text.size() + MOST_LENGTH_BYTES);
    std::uint64_t length = text.size();
    for (; length >= 0x80; length >>= 7) chunk += static_cast<char>(0x80 | (length & 0x7F));
    chunk += static_cast<char>(length);
    chunk += text;
  }

  bool empty() const { return chunks_.empty(); }
  void release() { std::vector<std::string>().swap(chunks_); }

  // The text at `cursor`, a default one for the first, which then moves on
  // to the next; none at the end.
  std::string_view next(Cursor& cursor) const {
    if (cursor.chunk < chunks_.size() && cursor.at == chunks_[cursor.chunk].size()) {
      ++cursor.chunk;
      cursor.at = 0;
    }
    if (cursor.chunk >= chunks_.size()) return {};
    return read(chunks_[cursor.chunk], cursor.at);
  }

  // Calls `visit` with each text, in order.
  template <typename Visit>
  void for_each(const Visit& visit) const {
    for (const std::string& chunk : chunks_) {
      for (std::size_t at = 0; at < chunk.size();) visit(read(chunk, at));
    }
  }

 private:
  static constexpr std::size_t MOST_LENGTH_BYTES = 10;  // of a 64-bit length
  static constexpr std::size_t FIRST_CHUNK = 256;
  static constexpr std::size_t LARGEST_CHUNK = std::size_t{1} << 20;

  // The text whose length starts at `at` in `chunk`; `at` moves past it.
  static std::string_view read(const std::string& chunk, std::size_t& at) {
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(chunk[at++]);
      length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    const std::string_view text = std::string_view(chunk).substr(at, length);
    at += length;
    return text;
  }

  std::string& chunk_with_room(std::size_t bytes) {
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < bytes) {
      const std::size_t grown =
          chunks_.empty() ? FIRST_CHUNK : std::min(2 * chunks_.back().capacity(), LARGEST_CHUNK);
      chunks_.emplace_back().reserve(std::max(grown, bytes));
    }
    return chunks_.back();
  }

  std::vector<std::string> chunks_;
};

}  // namespace mirvel::formatter
