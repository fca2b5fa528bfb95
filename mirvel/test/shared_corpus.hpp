#pragma once

// Where the shared corpus of real-world inputs lies: beside the work trees,
// one folder per kind of input. Tests that read it skip when it is absent.

#include <filesystem>
#include <optional>
#include <string_view>

namespace mirvel::test {

// The corpus folder `name` ("docx", "csl-tests"); none when it is absent.
inline std::optional<std::filesystem::path> shared_corpus(std::string_view name) {
  namespace fs = std::filesystem;
  const fs::path repo = fs::path(MIRVEL_TEST_DATA) / ".." / ".." / "..";
  for (const fs::path& candidate : {repo / ".." / "shared" / "corpus" / name,
                                    repo / ".." / ".." / "shared" / "corpus" / name}) {
    if (fs::is_directory(candidate)) return fs::canonical(candidate);
  }
  return std::nullopt;
}

}  // namespace mirvel::test
