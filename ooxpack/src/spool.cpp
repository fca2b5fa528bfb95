#include "ooxpack/spool.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "ooxpack/crc32.hpp"

namespace ooxpack::spool {
namespace {

// Bytes gathered before they go to the scratch file in one write.
constexpr std::size_t SPOOL_CHUNK = std::size_t{1} << 20;

const char* temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

std::optional<int> write_all(int fd, std::string_view data, std::uint64_t& written) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
    written += static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

// The gathering buffer takes a whole chunk from the start, so that it never
// grows by copying what it holds.
Spool::Spool() : fd_(::open(temporary_folder(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)) {
  pending_.reserve(SPOOL_CHUNK);
}

Spool::Spool(Spool&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pending_(std::move(other.pending_)),
      in_file_(other.in_file_),
      size_(other.size_),
      crc_(other.crc_),
      error_(other.error_) {}

Spool& Spool::operator=(Spool&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    pending_ = std::move(other.pending_);
    in_file_ = other.in_file_;
    size_ = other.size_;
    crc_ = other.crc_;
    error_ = other.error_;
  }
  return *this;
}

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

void Spool::append(std::string_view bytes) {
  size_ += bytes.size();
  // The gathered bytes go out before the buffer would outgrow its chunk, so
  // that it never grows by copying them.
  if (pending_.size() + bytes.size() > SPOOL_CHUNK) flush();
  // Bytes of more than a chunk go out as they stand: gathered, they would
  // be held twice.
  if (fd_ >= 0 && !error_ && bytes.size() > SPOOL_CHUNK) {
    if (!write_out(bytes) && !error_) pending_ += bytes;
    return;
  }
  // Bytes bound for the scratch file join the CRC-32 a chunk at a time as
  // they go out (over long runs it costs less a byte); bytes held in memory
  // for good, or lost, join it at once.
  if (fd_ < 0 || error_) crc_ = crc32::update(crc_, bytes.data(), bytes.size());
  // Once a write has failed the bytes are lost anyway: none is kept.
  if (error_) return;
  pending_ += bytes;
}

std::uint32_t Spool::crc() const {
  if (fd_ < 0 || error_) return crc_;
  return crc32::update(crc_, pending_.data(), pending_.size());
}

void Spool::flush() {
  if (fd_ < 0 || error_) return;
  if (write_out(pending_)) pending_.clear();
}

// Writes the bytes at the end of the scratch file, their CRC-32 joining the
// one kept. False when the file cannot take them: what it holds has then
// come back into memory, before the bytes gathered (which the bytes may be).
bool Spool::write_out(std::string_view bytes) {
  crc_ = crc32::update(crc_, bytes.data(), bytes.size());
  std::uint64_t written = 0;
  if (!write_all(fd_, bytes, written)) {
    in_file_ += written;
    return true;
  }
  take_back_into_memory();
  return false;
}

// The scratch file could not take more (its folder full, say): what it holds
// comes back into memory, before the bytes not yet written, and the rest stays
// in memory as without a scratch file. Only a scratch file that cannot be read
// back loses bytes.
void Spool::take_back_into_memory() {
  std::string held(in_file_, '\0');
  for (std::uint64_t at = 0; at < in_file_;) {
    const ssize_t n = ::pread(fd_, held.data() + at, in_file_ - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      pending_.clear();
      return;
    }
    at += static_cast<std::uint64_t>(n);
  }
  ::close(std::exchange(fd_, -1));
  in_file_ = 0;
  held += pending_;
  pending_ = std::move(held);
}

std::optional<int> Spool::each_chunk(const std::function<bool(std::string_view)>& take) const {
  if (fd_ >= 0) {
    // Filled by each read before it is looked at: never cleared.
    const auto chunk = std::make_unique_for_overwrite<char[]>(SPOOL_CHUNK);
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, chunk.get(), SPOOL_CHUNK, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) break;
      at += n;
      if (!take(std::string_view(chunk.get(), static_cast<std::size_t>(n)))) return std::nullopt;
    }
  }
  take(pending_);
  return std::nullopt;
}

// The scratch file's bytes go to `fd` inside the kernel (sendfile), not
// through a buffer of ours; a descriptor that sendfile cannot write to (one
// opened for appending, say) gets them chunk by chunk as `each_chunk` reads
// them.
std::optional<int> Spool::write_to(int fd, std::uint64_t& written) const {
  off_t at = 0;
  while (fd_ >= 0 && static_cast<std::uint64_t>(at) < in_file_) {
    const ssize_t n = ::sendfile(fd, fd_, &at, static_cast<std::size_t>(in_file_ - at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && at == 0 && (errno == EINVAL || errno == ENOSYS))
      return write_chunks_to(fd, written);
    if (n < 0) return errno;
    if (n == 0) return EIO;
    written += static_cast<std::uint64_t>(n);
  }
  return write_all(fd, pending_, written);
}

std::optional<int> Spool::write_chunks_to(int fd, std::uint64_t& written) const {
  std::optional<int> write_error;
  const auto read_error = each_chunk([&](std::string_view chunk) {
    write_error = write_all(fd, chunk, written);
    return !write_error;
  });
  return read_error ? read_error : write_error;
}

std::string Spool::read() const {
  std::string bytes;
  bytes.reserve(size_);
  each_chunk([&bytes](std::string_view chunk) {
    bytes += chunk;
    return true;
  });
  return bytes;
}

}  // namespace ooxpack::spool
