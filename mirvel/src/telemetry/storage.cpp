#include "mirvel/telemetry/storage.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <span>
#include <stdexcept>
#include <utility>
#include <variant>

#include "mirvel/encoding.hpp"
#include "mirvel/io.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::telemetry::storage {
namespace fs = std::filesystem;
namespace {

// Serialises appends with the move of the queue to the sending name, so that no append lands in
// the moved file after its lines were read. Never destroyed: detached flush threads may still use
// it while the process exits.
std::mutex& queue_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// An environment variable that names an absolute folder in UTF-8.
std::optional<fs::path> folder_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  if (text.empty() || text.front() != '/' || !encoding::is_valid_utf8(text)) return std::nullopt;
  return fs::path(text);
}

fs::path file_in(const fs::path& dir, std::string_view name) {
  return dir / fs::path(name);
}

std::optional<fs::path> telemetry_file(std::string_view name) {
  const auto dir = telemetry_dir();
  if (!dir) return std::nullopt;
  return file_in(*dir, name);
}

// Creates the folder and every missing parent, each 0700.
bool create_dir(const fs::path& dir) {
  fs::path prefix;
  for (const auto& part : dir) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

std::optional<fs::path> created_dir() {
  const auto dir = telemetry_dir();
  if (!dir || !create_dir(*dir)) return std::nullopt;
  return dir;
}

// Writes the whole text to the file, created 0600 or truncated.
bool write_file(const fs::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) content.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::close(fd) == 0 && ok;
}

std::optional<std::string> read_file(const fs::path& path) {
  auto content = io::read_file(path.string());
  if (auto* text = std::get_if<std::string>(&content)) return std::move(*text);
  return std::nullopt;
}

void remove_file(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Line `index` (0-based) of the text, lines ending at a line feed with a carriage return before it
// dropped; nothing when the text has fewer lines.
std::optional<std::string_view> line_at(std::string_view content, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
  std::string_view line = content.substr(start, content.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// An optional plus sign, then decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_seconds(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<Identity> read_identity(const fs::path& path) {
  const auto content = read_file(path);
  if (!content || !encoding::is_valid_utf8(*content)) return std::nullopt;
  const auto first = line_at(*content, 0);
  const std::string_view id = unicode_text::trim(first.value_or(""));
  if (id.empty()) return std::nullopt;
  const auto second = line_at(*content, 1);
  if (!second) return std::nullopt;
  const auto installed_at = parse_seconds(unicode_text::trim(*second));
  if (!installed_at) return std::nullopt;
  return Identity{std::string(id), *installed_at, false};
}

// Bytes from the kernel's random source, which blocks only until it is
// seeded at boot.
void fill_random(std::span<unsigned char> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("no random bytes for the installation identifier");
    filled += static_cast<std::size_t>(got);
  }
}

// The lower-case hyphenated text of a random version 4 UUID.
std::string new_uuid() {
  std::array<unsigned char, 16> bytes;
  fill_random(bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += HEX[bytes[i] >> 4];
    out += HEX[bytes[i] & 0xF];
  }
  return out;
}

std::uint64_t now_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::uint64_t size_of(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Writes the line and its line feed with one append, so that concurrent appends never interleave.
std::error_code append_line(const fs::path& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return last_error();
  std::string record(line);
  record += '\n';
  ssize_t written;
  do {
    written = ::write(fd, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
  std::error_code result;
  if (written < 0) {
    result = last_error();
  } else if (static_cast<std::size_t>(written) != record.size()) {
    result = std::make_error_code(std::errc::no_space_on_device);
  }
  if (::close(fd) != 0 && !result) result = last_error();
  return result;
}

}  // namespace

std::optional<fs::path> telemetry_dir() {
  if (auto data_home = folder_from_environment("XDG_DATA_HOME")) return *data_home / "Tavlore";
  if (auto home = folder_from_environment("HOME")) return *home / ".local/share/Tavlore";
  return std::nullopt;
}

bool is_enabled() {
  const auto marker = telemetry_file(DISABLED_FILE);
  if (!marker) return true;
  std::error_code ec;
  return !fs::exists(*marker, ec);
}

void set_enabled(bool enabled) {
  if (enabled) {
    if (const auto marker = telemetry_file(DISABLED_FILE)) remove_file(*marker);
    return;
  }
  const auto dir = telemetry_dir();
  if (!dir) return;
  create_dir(*dir);
  write_file(file_in(*dir, DISABLED_FILE), "");
  remove_file(file_in(*dir, QUEUE_FILE));
  remove_file(file_in(*dir, SENDING_FILE));
}

Identity get_or_create_id() {
  const auto dir = telemetry_dir();
  if (dir) {
    if (auto identity = read_identity(file_in(*dir, ID_FILE))) return *identity;
  }
  Identity identity{new_uuid(), now_seconds(), true};
  if (dir && create_dir(*dir)) {
    write_file(file_in(*dir, ID_FILE), identity.id + "\n" + std::to_string(identity.installed_at));
  }
  return identity;
}

std::error_code append_event(std::string_view line) {
  const auto dir = created_dir();
  if (!dir) return std::make_error_code(std::errc::no_such_file_or_directory);
  const fs::path queue = file_in(*dir, QUEUE_FILE);
  std::lock_guard guard(queue_lock());
  if (size_of(queue) + line.size() + 1 > MAX_QUEUE_BYTES) return {};
  return append_line(queue, line);
}

std::vector<std::string> take_events() {
  const auto dir = telemetry_dir();
  if (!dir) return {};
  const fs::path sending = file_in(*dir, SENDING_FILE);
  const fs::path queue = file_in(*dir, QUEUE_FILE);
  std::error_code ec;
  if (fs::exists(sending, ec)) {
    auto lines = read_lines(sending);
    if (!lines.empty()) return lines;
    remove_file(sending);
  }
  {
    std::lock_guard guard(queue_lock());
    if (!fs::exists(queue, ec)) return {};
    fs::rename(queue, sending, ec);
    if (ec) return {};
  }
  auto lines = read_lines(sending);
  if (lines.empty()) remove_file(sending);
  return lines;
}

void mark_sent() {
  if (const auto sending = telemetry_file(SENDING_FILE)) remove_file(*sending);
}

std::vector<std::string> read_lines(const fs::path& path) {
  const auto content = read_file(path);
  if (!content || !encoding::is_valid_utf8(*content)) return {};
  std::vector<std::string> lines;
  std::string_view rest(*content);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!unicode_text::trim(line).empty()) lines.emplace_back(line);
  }
  return lines;
}

void clear_buffer() {
  const auto dir = telemetry_dir();
  if (!dir) return;
  remove_file(file_in(*dir, QUEUE_FILE));
  remove_file(file_in(*dir, SENDING_FILE));
}

}  // namespace mirvel::telemetry::storage
