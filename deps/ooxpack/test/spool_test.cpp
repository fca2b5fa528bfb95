#include "ooxpack/spool.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using ooxpack::spool::Spool;

// Sets TMPDIR for the life of the value and restores it afterwards.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const char* folder) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    ::setenv("TMPDIR", folder, 1);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Bytes appended piece by piece come back whole and in order, with their
// count and CRC-32: nothing, a few bytes, and several scratch-file chunks
// (pieces of 1 MiB + 1 bytes straddle the chunk bounds), in a scratch file
// under the temporary folder or, when none can be made there, in memory.
TEST(Spool, GivesBackWhatWasAppended) {
  struct Case {
    const char* name;
    std::size_t piece;
    std::size_t pieces;
  };
  const Case cases[] = {
      {"nothing", 0, 0}, {"a few bytes", 7, 3}, {"several chunks", (1u << 20) + 1, 3}};
  for (const char* folder : {"/tmp", "/nonexistent/folder"}) {
    const TemporaryFolder temporary(folder);
    for (const Case& c : cases) {
      Spool spool;
      std::string expected;
      for (std::size_t k = 0; k < c.pieces; ++k) {
        const std::string piece(c.piece, static_cast<char>('a' + k));
        spool.append(piece);
        expected += piece;
      }
      const Spool moved = std::move(spool);
      EXPECT_EQ(moved.read(), expected) << folder << ": " << c.name;
      EXPECT_EQ(moved.size(), expected.size()) << folder << ": " << c.name;
      EXPECT_EQ(moved.crc(), crc_of(expected)) << folder << ": " << c.name;
      EXPECT_FALSE(moved.error()) << folder << ": " << c.name;
    }
  }
}

}  // namespace
