#include "mirvel/io.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

namespace mirvel::io {
namespace {

// The portable kinds of the system's error numbers: the kind of the code at
// a place in KIND_CODES is the word at that place in KIND_WORDS. One text
// rather than a table of texts, whose every pointer the loader would write
// in each process that loads the library.
constexpr auto KIND_CODES = std::to_array<int>(
    {EPERM,        EACCES,       ENOENT,     EINTR,        E2BIG,      EAGAIN,        ENOMEM,
     EBUSY,        EEXIST,       EXDEV,      ENOTDIR,      EISDIR,     EINVAL,        ETXTBSY,
     EFBIG,        ENOSPC,       ESPIPE,     EROFS,        EMLINK,     EPIPE,         EDEADLK,
     ENAMETOOLONG, ENOSYS,       ENOTEMPTY,  ELOOP,        EADDRINUSE, EADDRNOTAVAIL, ENETDOWN,
     ENETUNREACH,  ECONNABORTED, ECONNRESET, ECONNREFUSED, ENOTCONN,   EHOSTUNREACH,  ETIMEDOUT,
     ESTALE,       EDQUOT});
constexpr std::string_view KIND_WORDS =
    "PermissionDenied PermissionDenied NotFound Interrupted ArgumentListTooLong "
    "WouldBlock OutOfMemory ResourceBusy AlreadyExists CrossesDevices NotADirectory "
    "IsADirectory InvalidInput ExecutableFileBusy FileTooLarge StorageFull "
    "NotSeekable ReadOnlyFilesystem TooManyLinks BrokenPipe Deadlock InvalidFilename "
    "Unsupported DirectoryNotEmpty FilesystemLoop AddrInUse AddrNotAvailable "
    "NetworkDown NetworkUnreachable ConnectionAborted ConnectionReset "
    "ConnectionRefused NotConnected HostUnreachable TimedOut StaleNetworkFileHandle "
    "FilesystemQuotaExceeded";
static_assert(static_cast<std::size_t>(std::count(KIND_WORDS.begin(), KIND_WORDS.end(), ' ')) + 1 ==
              KIND_CODES.size());

std::string system_message(int code) {
  std::array<char, 256> buffer{};
  return strerror_r(code, buffer.data(), buffer.size());
}

// A Rust-style quoted text: backslash and double quote escaped.
std::string debug_quoted(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') result += '\\';
    result += c;
  }
  return result + "\"";
}

std::variant<std::string, IoError> read_all(int fd) {
  std::string data;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    data.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got == 0) return data;
    if (got < 0) {
      if (errno == EINTR) continue;
      return IoError::from_errno(errno);
    }
    data.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::optional<IoError> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return IoError::from_errno(errno);
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return std::nullopt;
}

// Runs the write with SIGPIPE blocked on this thread, so that a closed pipe
// gives EPIPE instead of ending the host process; a SIGPIPE raised by the
// write is taken off the thread before the mask is restored.
std::optional<IoError> write_without_sigpipe(int fd, std::string_view data) {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  std::optional<IoError> error = write_all(fd, data);

  if (error && error->code == EPIPE && !was_pending) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

std::string random_suffix() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string suffix;
  std::uint64_t bits = engine();
  for (int i = 0; i < 12; ++i, bits >>= 4) suffix += DIGITS[bits & 15];
  return suffix;
}

// Symbolic links followed before giving up, as the system does.
constexpr int MAX_LINK_HOPS = 40;

// The file that a write to `path` lands in: the end of its chain of symbolic
// links, so that replacing the file keeps the links. The end need not exist
// yet: a dangling link gets its target created.
std::variant<std::string, IoError> resolve_target(const std::string& path) {
  std::filesystem::path current(path);
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
    std::array<char, PATH_MAX> link{};
    const ssize_t length = readlink(current.c_str(), link.data(), link.size() - 1);
    if (length < 0) return IoError::from_errno(errno);
    const std::filesystem::path next(std::string(link.data(), static_cast<std::size_t>(length)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return IoError::from_errno(ELOOP);
}

// Gives the new file the owner, group and permission bits of the file it
// replaces. An owner the process may not give away stays its own; the group
// is then kept where the process belongs to it. The bits come last, since a
// change of owner clears the set-user-ID and set-group-ID bits.
void copy_ownership(int fd, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
  fchmod(fd, existing.st_mode & 07777);
}

// The path by which an open file is linked to a name.
std::string descriptor_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A new file without a name in the folder, mode 0666 before the file-creation
// mask, or -1 where the file system cannot make one or the process could not
// link it to a name later (without /proc).
int open_unnamed(const std::string& folder) {
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// A name for a new file beside `target`: hidden, after the target where the
// name fits.
std::string temporary_name(const std::filesystem::path& target, bool short_name) {
  const std::filesystem::path folder = target.parent_path();
  const std::string in_folder = folder.empty() ? std::string() : folder.string() + "/";
  return in_folder + "." + (short_name ? std::string("mirvel") : target.filename().string()) + "." +
         random_suffix() + ".tmp";
}

}  // namespace

IoError IoError::from_errno(int code) {
  return {code, kind_of(code), system_message(code)};
}

IoError IoError::invalid_utf8() {
  return {0, "InvalidData", "stream did not contain valid UTF-8"};
}

IoError IoError::not_regular_file() {
  return {0, "InvalidInput", "not a regular file"};
}

IoError IoError::symbolic_link() {
  return {0, "InvalidInput", "the name is a symbolic link, which is never written through"};
}

std::string IoError::display() const {
  if (code == 0) return message;
  return message + " (os error " + std::to_string(code) + ")";
}

std::string IoError::debug() const {
  if (code == 0) {
    return "Error { kind: " + std::string(kind) + ", message: " + debug_quoted(message) + " }";
  }
  return "Os { code: " + std::to_string(code) + ", kind: " + std::string(kind) +
         ", message: " + debug_quoted(message) + " }";
}

std::string_view kind_of(int code) {
  const auto* found = std::find(KIND_CODES.begin(), KIND_CODES.end(), code);
  if (found == KIND_CODES.end()) return "Uncategorized";
  std::string_view words = KIND_WORDS;
  for (auto place = found - KIND_CODES.begin(); place > 0; --place) {
    words.remove_prefix(words.find(' ') + 1);
  }
  return words.substr(0, words.find(' '));
}

std::variant<std::string, IoError> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoError::from_errno(errno);
  auto result = read_all(fd);
  ::close(fd);
  return result;
}

std::variant<std::string, IoError> read_regular_file(const std::string& path) {
  auto file = InputFile::open(path);
  if (auto* error = std::get_if<IoError>(&file)) return *error;
  const int fd = std::get<InputFile>(file).release();
  auto result = read_all(fd);
  ::close(fd);
  return result;
}

std::variant<InputFile, IoError> InputFile::open(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return IoError::from_errno(errno);
  InputFile file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return IoError::from_errno(errno);
  if (S_ISDIR(info.st_mode)) return IoError::from_errno(EISDIR);
  if (!S_ISREG(info.st_mode)) return IoError::not_regular_file();
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    return IoError::from_errno(errno);
  }
  return file;
}

InputFile::InputFile(int fd) : fd_(fd) {}

InputFile::InputFile(InputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::release() {
  return std::exchange(fd_, -1);
}

std::variant<std::string, IoError> read_stdin() {
  return read_all(STDIN_FILENO);
}

std::optional<IoError> write_stdout_line(std::string_view text) {
  static std::mutex stdout_lock;
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line += '\n';
  const std::lock_guard<std::mutex> guard(stdout_lock);
  return write_without_sigpipe(STDOUT_FILENO, line);
}

std::variant<OutputFile, IoError> OutputFile::create(const std::string& path, Target kind) {
  if (path.empty()) return IoError::from_errno(ENOENT);
  // A device, a FIFO or a socket (also behind a link such as /proc/self/fd/1)
  // is written as it is: a temporary file renamed over it would replace it.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    if (kind == Target::Checked) return IoError::not_regular_file();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return IoError::from_errno(errno);
    return OutputFile(fd, path, {});
  }

  auto resolved = resolve_target(path);
  if (auto* error = std::get_if<IoError>(&resolved)) return *error;
  const std::string target = std::get<std::string>(std::move(resolved));
  const std::filesystem::path target_path(target);
  if (!target_path.has_filename()) return IoError::from_errno(EISDIR);

  // Refuse what opening the target itself for writing would refuse, so that
  // a read-only file or a folder is not replaced by the rename.
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return IoError::from_errno(EISDIR);
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return IoError::from_errno(errno);
  }

  const std::filesystem::path folder = target_path.parent_path();
  if (const int fd = open_unnamed(folder.empty() ? "." : folder.string()); fd >= 0) {
    if (exists) copy_ownership(fd, existing);
    return OutputFile(fd, target, {}, true, kind == Target::Named);
  }
  const std::string in_folder = folder.empty() ? std::string() : folder.string() + "/";
  // Named after the target where the name fits; a target name near the
  // length limit gets a short name instead.
  std::string prefix = in_folder + "." + target_path.filename().string() + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + random_suffix() + ".tmp";
    // Mode 0666 before the file-creation mask, as for a newly created file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENAMETOOLONG && prefix != in_folder + ".mirvel.") {
      prefix = in_folder + ".mirvel.";
      continue;
    }
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return IoError::from_errno(errno);
    if (exists) copy_ownership(fd, existing);
    return OutputFile(fd, target, std::move(temporary), false, kind == Target::Named);
  }
  return IoError::from_errno(EEXIST);
}

OutputFile::OutputFile(int fd, std::string target, std::string temporary, bool unnamed, bool synced)
    : fd_(fd),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      unnamed_(unnamed),
      synced_(synced) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      unnamed_(other.unnamed_),
      synced_(other.synced_) {}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

std::optional<IoError> OutputFile::write(std::string_view data) {
  if (fd_ < 0) return IoError::from_errno(EBADF);
  // A FIFO or socket whose reader has gone gives an error, not the end of the process.
  return temporary_.empty() && !unnamed_ ? write_without_sigpipe(fd_, data) : write_all(fd_, data);
}

int OutputFile::duplicate_descriptor() {
  return fd_ < 0 ? -1 : ::dup(fd_);
}

std::optional<IoError> OutputFile::commit() {
  if (fd_ < 0) return IoError::from_errno(EBADF);
  if (unnamed_) return link_into_place();
  const int fd = std::exchange(fd_, -1);
  // The content reaches the disk before the rename makes it the target, so a
  // crash in between cannot leave an empty target behind.
  const bool synced = temporary_.empty() || !synced_ || ::fsync(fd) == 0;
  const int sync_error = errno;
  if (::close(fd) != 0 || !synced) {
    const IoError error = IoError::from_errno(synced ? errno : sync_error);
    discard();
    return error;
  }
  if (temporary_.empty()) return std::nullopt;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const IoError error = IoError::from_errno(errno);
    discard();
    return error;
  }
  temporary_.clear();
  return std::nullopt;
}

// Synced, the unnamed file becomes the target: linked to its name when there
// is no file there yet, otherwise linked to a hidden name beside it and
// renamed over it, which replaces the old file in one step.
std::optional<IoError> OutputFile::link_into_place() {
  const int fd = std::exchange(fd_, -1);
  const auto fail = [fd](int code) {
    ::close(fd);
    return IoError::from_errno(code);
  };
  if (synced_ && ::fsync(fd) != 0) return fail(errno);
  const std::string source = descriptor_path(fd);
  if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return ::close(fd) == 0 ? std::nullopt : std::optional(IoError::from_errno(errno));
  }
  if (errno != EEXIST) return fail(errno);
  bool short_name = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporary_name(target_, short_name);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == ENAMETOOLONG && !short_name) {
        short_name = true;
        continue;
      }
      if (errno == EEXIST) continue;
      return fail(errno);
    }
    if (std::rename(temporary.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      return fail(error);
    }
    return ::close(fd) == 0 ? std::nullopt : std::optional(IoError::from_errno(errno));
  }
  return fail(EEXIST);
}

std::optional<IoError> write_file(const std::string& path, std::string_view data,
                                  OutputFile::Target kind) {
  auto created = OutputFile::create(path, kind);
  if (auto* error = std::get_if<IoError>(&created)) return *error;
  OutputFile& file = std::get<OutputFile>(created);
  if (auto error = file.write(data)) return error;
  return file.commit();
}

}  // namespace mirvel::io
