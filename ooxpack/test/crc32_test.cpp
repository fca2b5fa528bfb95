// The CRC-32 of ZIP entries gives the standard check values, taken whole or
// piece by piece.
#include "ooxpack/crc32.hpp"

#include <gtest/gtest.h>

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

}  // namespace
