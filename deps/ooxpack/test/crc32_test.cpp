// zlib is loaded when the first CRC-32 is taken, not linked: the build's
// library gives the standard check values, taken whole or piece by piece,
// and one that cannot be used is named with its reason.
#include "ooxpack/crc32.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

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

TEST(Crc32, AnUnusableLibraryIsNamedWithItsReason) {
  const struct {
    const char* library;
    std::string reason;
  } rows[] = {
      {"libz-absent.so.0",
       "the zlib library cannot be loaded: libz-absent.so.0: cannot open shared object file: "
       "No such file or directory"},
      // A library that loads but is not zlib.
      {"libm.so.6", "the zlib library libm.so.6 lacks crc32_z"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    const auto loaded = crc::load(row.library);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_EQ(std::get<std::string>(loaded), row.reason);
  }
}

}  // namespace
