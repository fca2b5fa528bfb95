#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ooxpack::spool {

// Writes all of `data` at the current position of `fd` (retrying short and
// interrupted writes), counting what reached it in `written`; the error
// number on failure.
std::optional<int> write_all(int fd, std::string_view data, std::uint64_t& written);

// The bytes of one large part, written once in order and read back once by
// the ZIP writer, held in an unlinked scratch file under the temporary folder
// so that they do not stay in memory; without a scratch file, or once it
// cannot take more, they are kept in memory instead. Their CRC-32 and count are kept as they
// arrive, as the entry's header needs them before its data.
class Spool {
 public:
  Spool();
  Spool(Spool&& other) noexcept;
  Spool& operator=(Spool&& other) noexcept;
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  ~Spool();

  void append(std::string_view bytes);

  std::uint64_t size() const { return size_; }
  std::uint32_t crc() const;
  // The error number of reading the scratch file back after a write to it
  // failed, if any: the bytes are then incomplete and must not be stored.
  std::optional<int> error() const { return error_; }

  // Hands every byte to `take`, in chunks, in order, until it returns false;
  // the error number if the scratch file could not be read.
  std::optional<int> each_chunk(const std::function<bool(std::string_view)>& take) const;
  // Writes every byte, in order, at the current position of `fd`, counting
  // what reached it in `written`; the error number of reading the scratch
  // file or of writing `fd`.
  std::optional<int> write_to(int fd, std::uint64_t& written) const;
  // Every byte, read back into memory (as far as the scratch file gives them).
  std::string read() const;

 private:
  void flush();
  bool write_out(std::string_view bytes);
  std::optional<int> write_chunks_to(int fd, std::uint64_t& written) const;
  void take_back_into_memory();

  int fd_ = -1;
  std::string pending_;        // not yet in the scratch file, or all of it without one
  std::uint64_t in_file_ = 0;  // bytes in the scratch file
  std::uint64_t size_ = 0;
  std::uint32_t crc_ = 0;  // of the bytes appended, except those pending for the scratch file
  std::optional<int> error_;
};

}  // namespace ooxpack::spool
