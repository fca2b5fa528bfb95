// libFuzzer target: whole packages through PackageReader, as a conversion
// reads them (the body block by block, long paragraphs in pieces), each input
// standing for a package as reader_support::fuzz_package makes it (an input
// whose first byte is odd is the main document part of a package built
// around it).
//
// Build and run (clang with libFuzzer; a few minutes from the seed corpus):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOOXPACK_FUZZ=ON
//   -DMIRVEL_BUILD_TESTS=OFF -DMIRVEL_BUILD_BENCH=OFF && cmake --build build-fuzz --target
//   read_docx_fuzzer && mkdir -p build-fuzz/read_docx_corpus
//   && build-fuzz/ooxpack/read_docx_fuzzer -max_total_time=300
//   -rss_limit_mb=2048 build-fuzz/read_docx_corpus ooxpack/fuzz/corpus/read_docx
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "ooxpack/reader.hpp"
#include "reader_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Every failure is a returned ReaderError: an exception escaping the read
  // is a fault, and ends the run.
  const std::string package = reader_support::fuzz_package(input);
  auto opened = ooxpack::reader::PackageReader::open(package);
  if (auto* reader = std::get_if<ooxpack::reader::PackageReader>(&opened)) {
    reader->read_body([](ooxpack::documents::document::DocumentChild) {},
                      [](ooxpack::documents::elements::paragraph::Paragraph) {});
  }
  return 0;
}
