#include "ooxpack/reader/read_zip.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "ooxpack/reader/errors.hpp"

namespace ooxpack::reader::read_zip {

namespace {

constexpr std::size_t CHUNK = 64 * 1024;
constexpr std::string_view BOM = "\xEF\xBB\xBF";

zip_t* archive_of(void* a) {
  return static_cast<zip_t*>(a);
}

std::string libzip_message(zip_error_t* error) {
  std::string message = zip_error_strerror(error);
  zip_error_fini(error);
  return message;
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::string entry_name(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  return path;
}

Archive::Archive(std::string_view bytes, Limits limits) : archive_(nullptr), limits_(limits) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) errors::fail_zip(libzip_message(&error));
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_source_free(source);
    errors::fail_zip(libzip_message(&error));
  }
  zip_error_fini(&error);
  if (static_cast<std::uint64_t>(zip_get_num_entries(archive, 0)) > limits_.entry_count) {
    zip_discard(archive);
    errors::fail_zip("Too many entries");
  }
  archive_ = archive;
}

Archive::~Archive() {
  if (archive_ != nullptr) zip_discard(archive_of(archive_));
}

bool Archive::contains(const std::string& path) const {
  return zip_name_locate(archive_of(archive_), path.c_str(), 0) >= 0;
}

std::string Archive::read(std::string path) {
  const std::string name = entry_name(std::move(path));
  zip_t* archive = archive_of(archive_);
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (index < 0) errors::fail_zip("No such file: " + name);
  zip_stat_t stat;
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    errors::fail_zip(std::string(zip_strerror(archive)));
  }
  if (stat.size > limits_.entry_size) errors::fail_zip("Entry too large: " + name);
  if (stat.size > limits_.total_size - std::min(total_, limits_.total_size)) {
    errors::fail_zip("Archive too large: " + name);
  }
  total_ += stat.size;

  std::unique_ptr<zip_file_t, FileCloser> file(
      zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file) errors::fail_zip(std::string(zip_strerror(archive)));
  // The buffer grows with the data that actually arrives, so that a small
  // archive declaring a large entry cannot make the read allocate it.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, CHUNK)));
  char chunk[CHUNK];
  while (bytes.size() < stat.size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<zip_uint64_t>(CHUNK, stat.size - bytes.size()));
    const zip_int64_t got = zip_fread(file.get(), chunk, want);
    if (got < 0) errors::fail_zip(std::string(zip_file_strerror(file.get())));
    if (got == 0) errors::fail_zip("Entry shorter than declared: " + name);
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  // One byte more than the entry declares means that it lies about its size.
  char extra;
  const zip_int64_t more = zip_fread(file.get(), &extra, 1);
  if (more < 0) errors::fail_zip(std::string(zip_file_strerror(file.get())));
  if (more > 0) errors::fail_zip("Entry larger than declared: " + name);

  if (bytes.size() >= BOM.size() && std::string_view(bytes).substr(0, BOM.size()) == BOM) {
    bytes.erase(0, BOM.size());
  }
  return bytes;
}

std::string read_zip(Archive& archive, std::string path) {
  return archive.read(std::move(path));
}

}  // namespace ooxpack::reader::read_zip
