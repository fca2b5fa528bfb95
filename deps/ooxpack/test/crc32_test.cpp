// The CRC-32 of ZIP entries gives the standard check values, taken whole or
// piece by piece.
#include "ooxpack/crc32.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>

namespace {

namespace crc = ooxpack::crc32;

std::uint32_t crc_of(std::string_view text) {
  return crc::update(0, text.data(), text.size());
}

TEST(Crc32, StandardCheckValuesWholeAndInPieces) {
  const struct {
    std::string_view text;
    std::uint32_t crc;
  } rows[] = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    EXPECT_EQ(crc_of(row.text), row.crc);
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut) {
      const std::string_view head = row.text.substr(0, cut);
      const std::string_view tail = row.text.substr(cut);
      EXPECT_EQ(crc::update(crc_of(head), tail.data(), tail.size()), row.crc) << "cut at " << cut;
    }
  }
}

// Long texts are folded in 16-byte blocks beside zlib's loop for the rest:
// every length around the block and lane sizes, at every alignment, and
// continued from a previous CRC, gives zlib's CRC.
TEST(Crc32, LongTextsGiveZlibsValueAtEveryLengthAndAlignment) {
  std::string bytes(1200, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  const auto zlib_crc = [](std::uint32_t crc, const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
  };
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t size = 0; size + offset <= bytes.size(); size += size < 300 ? 1 : 97) {
      const char* data = bytes.data() + offset;
      ASSERT_EQ(crc::update(0, data, size), zlib_crc(0, data, size))
          << "offset " << offset << ", " << size << " bytes";
      ASSERT_EQ(crc::update(0xDEADBEEF, data, size), zlib_crc(0xDEADBEEF, data, size))
          << "continued, offset " << offset << ", " << size << " bytes";
    }
  }
}

}  // namespace
