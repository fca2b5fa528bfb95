// mirvel: runs one libmirvel command from the command line, exactly as an
// outside host calls the library. On failure it prints the last error and,
// on a second line, its category to standard error and exits 1.
//
// It uses the C library alone (no standard C++ containers), so the C++
// runtime linked in stays a few kilobytes and a run maps and relocates
// next to nothing of its own.

#include <cstdio>
#include <cstdlib>

#include "mirvel/c_interface.h"

namespace {

// Prints a stored text whole, then a line feed: the buffer grows until the
// copy, which may stop up to three bytes early at a character boundary,
// clearly fits. Without memory for the buffer the line stays empty.
void print_stored(size_t (*read)(char*, size_t)) {
  for (size_t capacity = 4096;; capacity *= 2) {
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (buffer == nullptr) break;
    const size_t length = read(buffer, capacity);
    const bool whole = length + 4 < capacity;
    if (whole) std::fwrite(buffer, 1, length, stderr);
    std::free(buffer);
    if (whole) break;
  }
  std::fputc('\n', stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (mirvel_run(argv, static_cast<size_t>(argc)) == 0) return 0;
  print_stored(mirvel_last_error);
  print_stored(mirvel_last_error_category);
  return 1;
}
