#pragma once

// Document texts and test files shared by the JSON tests.

#include <fstream>
#include <sstream>
#include <string>

namespace velmora::test_support {

// A document text with the given blocks (a JSON array body).
inline std::string with_blocks(const std::string& blocks) {
  return R"({"pandoc-api-version":[1,20],"meta":{},"blocks":[)" + blocks + "]}";
}

// The bytes of the file at `path`.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace velmora::test_support
