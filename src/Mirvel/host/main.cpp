// mirvel: runs one libmirvel command from the command line, exactly as an
// outside host calls the library. On failure it prints the last error and,
// on a second line, its category to standard error and exits 1.

#include <cstdio>
#include <string>
#include <vector>

#include "mirvel/c_interface.h"

namespace {

// Reads a stored text whole: the buffer grows until the copy, which may stop
// up to three bytes early at a character boundary, clearly fits.
std::string read_stored(size_t (*read)(char*, size_t)) {
  for (size_t capacity = 4096;; capacity *= 2) {
    std::vector<char> buffer(capacity, '\0');
    const size_t length = read(buffer.data(), capacity);
    if (length + 4 < capacity) return std::string(buffer.data(), length);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (mirvel_run(argv, static_cast<size_t>(argc)) == 0) return 0;
  const std::string message = read_stored(mirvel_last_error);
  const std::string category = read_stored(mirvel_last_error_category);
  const std::string report = message + "\n" + category + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  return 1;
}
