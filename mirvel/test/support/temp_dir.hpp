#pragma once

// A private temporary folder for tests, and reading a file back.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace mirvel::test {

namespace fs = std::filesystem;

// A temporary folder, removed with everything in it.
// Made with mkdtemp, so it is private to the user (0700).
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "mirvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The file's bytes; empty when it cannot be read (a thread's entry under /proc may vanish
// between listing and reading).
inline std::string read_file(const fs::path& path) {
  std::string content;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return content;
  // Sized at once: a text grown by doubling would hold twice its size, and
  // the tests that measure a conversion's memory read its output with this.
  std::error_code unknown;
  const auto size = fs::file_size(path, unknown);
  if (!unknown) content.reserve(size);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  std::fclose(file);
  return content;
}

}  // namespace mirvel::test
