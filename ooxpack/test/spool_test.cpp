#include "ooxpack/spool.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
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

// What both spool tests append: nothing, a few bytes, and several
// scratch-file chunks (pieces of 1 MiB + 1 bytes straddle the chunk bounds).
struct Case {
  const char* name;
  std::size_t piece;
  std::size_t pieces;
};
const Case cases[] = {
    {"nothing", 0, 0}, {"a few bytes", 7, 3}, {"several chunks", (1u << 20) + 1, 3}};

// Bytes appended piece by piece come back whole and in order, with their
// count and CRC-32, in a scratch file under the temporary folder or, when
// none can be made there, in memory.
TEST(Spool, GivesBackWhatWasAppended) {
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

// The whole content of the file open at `fd`.
std::string content_of(int fd) {
  std::string bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
}

// Written into a descriptor, the bytes arrive whole and in order after what
// the descriptor already holds, copied by the kernel into a plain file and
// chunk by chunk into one opened for appending (which the kernel copy
// refuses): nothing, bytes only in memory, and scratch-file chunks followed
// by bytes still in memory.
TEST(Spool, WritesWhatWasAppendedIntoADescriptor) {
  const TemporaryFolder temporary("/tmp");
  for (int flags : {0, O_APPEND}) {
    for (const Case& c : cases) {
      Spool spool;
      std::string expected = "before";
      for (std::size_t k = 0; k < c.pieces; ++k) {
        const std::string piece(c.piece, static_cast<char>('a' + k));
        spool.append(piece);
        expected += piece;
      }
      const int fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC | flags, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "before", 6), 6);
      std::uint64_t written = 0;
      EXPECT_FALSE(spool.write_to(fd, written)) << flags << ": " << c.name;
      EXPECT_EQ(written, spool.size()) << flags << ": " << c.name;
      EXPECT_TRUE(content_of(fd) == expected) << flags << ": " << c.name;
      ::close(fd);
    }
  }
}

// Caps the size of every file this process writes for the life of the value,
// with the signal of a write past the cap ignored, so that the write fails as
// on a full file system.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved_;
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

// Mend: once the scratch file cannot take more (its folder full), what it
// holds comes back and the rest stays in memory: every byte is given back and
// nothing is reported lost.
TEST(Spool, ContinuesInMemoryWhenTheScratchFileIsFull) {
  const TemporaryFolder temporary("/tmp");
  std::string expected;
  Spool spool;
  {
    const FileSizeCap cap((3u << 20) / 2);
    for (char c : std::string("abcd")) {
      const std::string piece((1u << 20) + 1, c);
      spool.append(piece);
      expected += piece;
    }
  }
  EXPECT_FALSE(spool.error());
  EXPECT_EQ(spool.size(), expected.size());
  EXPECT_EQ(spool.crc(), crc_of(expected));
  EXPECT_TRUE(spool.read() == expected);
  std::string chunks;
  EXPECT_FALSE(spool.each_chunk([&chunks](std::string_view chunk) {
    chunks += chunk;
    return true;
  }));
  EXPECT_TRUE(chunks == expected);
}

}  // namespace
