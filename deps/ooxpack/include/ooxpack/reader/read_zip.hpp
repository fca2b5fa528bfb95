#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ooxpack::reader::read_zip {

// What one package read may inflate. Beyond any of them the read fails with
// ZipError.
struct Limits {
  std::uint64_t entry_size = 256ull << 20;  // bytes of one entry
  std::uint64_t total_size = 1ull << 30;    // bytes of all entries read
  std::uint64_t entry_count = 16384;        // entries in the archive
};

// A ZIP archive opened over bytes that the caller keeps alive (libzip over
// the memory buffer). Each entry is read in bounded chunks and never past its
// declared size: an entry whose data holds more than it declares is refused.
class Archive {
 public:
  // Fails with ZipError when the bytes are not a readable archive or hold too
  // many entries.
  Archive(std::string_view bytes, Limits limits);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The entry's bytes, with a leading UTF-8 byte-order mark removed; fails
  // with ZipError for a missing entry, a read or inflate failure, or a limit.
  std::string read(std::string path);
  // Whether the archive holds an entry of that name.
  bool contains(const std::string& path) const;

 private:
  void* archive_;
  Limits limits_;
  std::uint64_t total_ = 0;
};

// Normalises a path as entries are named: backslashes become slashes and one
// leading slash is dropped.
std::string entry_name(std::string path);

// Reads one entry (see Archive::read).
std::string read_zip(Archive& archive, std::string path);

}  // namespace ooxpack::reader::read_zip
