#pragma once

// Runs outside programs for the tests that check our output with them.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

// Runs a shell command and returns its exit status and standard output.
inline std::pair<int, std::string> run_command(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  std::array<char, 4096> chunk;
  std::size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), output};
}
