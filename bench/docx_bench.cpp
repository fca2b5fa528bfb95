// Builds (Docx::build) and zips a package whose main document part is about 20 MB of
// paragraphs and runs, and prints the throughput of each step and the peak
// memory. Usage: docx_bench [target document size in MB, default 20]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_package.hpp"
#include "measure.hpp"
#include "ooxpack/documents.hpp"
#include "ooxpack/zipper.hpp"

using bench::seconds_since;

int main(int argc, char** argv) {
  const double target_mb = argc > 1 ? std::atof(argv[1]) : 20.0;
  std::size_t count = 0;
  bench_package::Docx docx = bench_package::make_docx(target_mb, &count);
  const double model_mb = bench::peak_memory_mib();

  auto start = std::chrono::steady_clock::now();
  ooxpack::documents::xml_docx::XMLDocx package = docx.build();
  const double build_seconds = seconds_since(start);
  const double mb = static_cast<double>(package.document.size()) / 1e6;

  char path[] = "/tmp/docx_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    return 1;
  }
  start = std::chrono::steady_clock::now();
  const auto error = ooxpack::zipper::zip(fd, std::move(package));
  const double zip_seconds = seconds_since(start);
  unlink(path);
  if (error) {
    std::fprintf(stderr, "zip failed: %s\n", error->message.c_str());
    return 1;
  }

  std::printf("document part: %.1f MB, %zu paragraphs\n", mb, count);
  std::printf("build: %.3f s, %.1f MB/s\n", build_seconds, mb / build_seconds);
  std::printf("zip:   %.3f s, %.1f MB/s\n", zip_seconds, mb / zip_seconds);
  std::printf("peak memory: %.1f MiB (%.1f MiB after making the model)\n", bench::peak_memory_mib(),
              model_mb);
  return 0;
}
