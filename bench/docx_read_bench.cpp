// Reads (read_docx) the package of the writing benchmark, whose main document
// part is about 20 MB, and prints the throughput and the peak memory of the
// read. A child process builds and zips the package, so that the peak memory
// printed is the read's alone.
// Usage: docx_read_bench [target document size in MB, default 20]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_package.hpp"
#include "measure.hpp"
#include "ooxpack/reader.hpp"
#include "ooxpack/zipper.hpp"

namespace {

using bench::seconds_since;

// Builds the package into `path` in a child process; returns whether it
// succeeded.
bool write_package(const char* path, double target_mb) {
  const pid_t child = fork();
  if (child == 0) {
    std::size_t count = 0;
    bench_package::Docx docx = bench_package::make_docx(target_mb, &count);
    const int fd = open(path, O_WRONLY | O_TRUNC);
    const auto error = ooxpack::zipper::zip(fd, docx.build());
    _exit(error ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double target_mb = argc > 1 ? std::atof(argv[1]) : 20.0;
  char path[] = "/tmp/docx_read_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    return 1;
  }
  close(fd);
  const bool written = write_package(path, target_mb);
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  unlink(path);
  if (!written) {
    std::fprintf(stderr, "writing the package failed\n");
    return 1;
  }
  const std::string bytes = content.str();
  const double before_mb = bench::peak_memory_mib();

  const auto start = std::chrono::steady_clock::now();
  auto result = ooxpack::reader::read_docx(bytes);
  const double seconds = seconds_since(start);
  if (result.index() != 0) {
    std::fprintf(stderr, "read failed: %s\n",
                 ooxpack::reader::errors::debug_text(std::get<1>(result)).c_str());
    return 1;
  }
  // The package is stored uncompressed: its size is about the unpacked size.
  const double mb = static_cast<double>(bytes.size()) / 1e6;
  const double peak_mb = bench::peak_memory_mib();
  std::printf("package: %.1f MB, %zu paragraphs read\n", mb,
              std::get<0>(result).document().children.size());
  std::printf("read: %.3f s, %.1f MB/s\n", seconds, mb / seconds);
  std::printf("peak memory: %.1f MiB (%.1f MiB holding the package bytes), %.1f x the package\n",
              peak_mb, before_mb, peak_mb / (static_cast<double>(bytes.size()) / (1 << 20)));
  return 0;
}
