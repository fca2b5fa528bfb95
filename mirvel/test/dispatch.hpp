#pragma once

// Files and commands for the tests that run the host's dispatcher over files
// of their own.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/commands.hpp"
#include "velmora/error.hpp"

namespace mirvel::test {

inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs one command of the dispatcher; the failure's text, empty on success.
inline std::string run(const std::vector<std::string>& arguments) {
  try {
    mirvel::commands::run(arguments);
  } catch (const velmora::Failure& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace mirvel::test
