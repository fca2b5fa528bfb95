#include "mirvel/md5.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace mirvel::md5 {
namespace {

using Word = std::uint32_t;
using Block = std::array<Word, 16>;

// The sine table of the algorithm: the integer part of 2^32 × |sin(i + 1)|.
// Double precision computes every one of the 64 entries exactly.
const std::array<Word, 64>& sine_table() {
  static const std::array<Word, 64> table = [] {
    std::array<Word, 64> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      t[i] = static_cast<Word>(
          std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    }
    return t;
  }();
  return table;
}

// Left rotations of each round, by step within the round.
constexpr std::array<std::array<int, 4>, 4> SHIFTS{
    {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}}};

struct State {
  Word a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
};

// One step's function of b, c, d and the word of the block it reads.
Word mix(int round, Word b, Word c, Word d) {
  switch (round) {
    case 0:
      return (b & c) | (~b & d);
    case 1:
      return (b & d) | (c & ~d);
    case 2:
      return b ^ c ^ d;
    default:
      return c ^ (b | ~d);
  }
}

std::size_t word_index(int round, std::size_t step) {
  switch (round) {
    case 0:
      return step;
    case 1:
      return (5 * step + 1) % 16;
    case 2:
      return (3 * step + 5) % 16;
    default:
      return (7 * step) % 16;
  }
}

// Words are read little-endian, whatever the machine's order.
Block read_block(const std::uint8_t* bytes) {
  Block words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint8_t* p = bytes + 4 * i;
    words[i] = Word{p[0]} | Word{p[1]} << 8 | Word{p[2]} << 16 | Word{p[3]} << 24;
  }
  return words;
}

void transform(State& state, const std::uint8_t* bytes) {
  const Block x = read_block(bytes);
  const auto& t = sine_table();
  Word a = state.a, b = state.b, c = state.c, d = state.d;
  for (std::size_t i = 0; i < 64; ++i) {
    const int round = static_cast<int>(i / 16);
    const Word f = a + mix(round, b, c, d) + x[word_index(round, i % 16)] + t[i];
    a = d;
    d = c;
    c = b;
    b += std::rotl(f, SHIFTS[round][i % 4]);
  }
  state.a += a;
  state.b += b;
  state.c += c;
  state.d += d;
}

}  // namespace

Digest digest(std::span<const std::uint8_t> bytes) {
  State state;
  std::size_t whole = bytes.size() - bytes.size() % 64;
  for (std::size_t at = 0; at < whole; at += 64) transform(state, bytes.data() + at);

  // The tail, a 1 bit, zeros up to 56 bytes of a block, and the length in
  // bits as a 64-bit little-endian number: one or two last blocks.
  std::array<std::uint8_t, 128> last{};
  const std::size_t tail = bytes.size() - whole;
  if (tail > 0) std::memcpy(last.data(), bytes.data() + whole, tail);
  last[tail] = 0x80;
  const std::size_t length = tail < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  for (std::size_t i = 0; i < 8; ++i)
    last[length - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t at = 0; at < length; at += 64) transform(state, last.data() + at);

  Digest out{};
  const std::array<Word, 4> words{state.a, state.b, state.c, state.d};
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return out;
}

std::string hex_digest(std::span<const std::uint8_t> bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (const std::uint8_t byte : digest(bytes)) {
    hex += HEX[byte >> 4];
    hex += HEX[byte & 0xF];
  }
  return hex;
}

}  // namespace mirvel::md5
