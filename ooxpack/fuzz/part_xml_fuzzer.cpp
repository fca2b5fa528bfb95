// libFuzzer target: one XML part through every part reader. Whole packages
// rarely get their XML mutated past the archive's checksums, so the part
// readers are fuzzed on their own.
//
// Build and run as read_docx_fuzzer.cpp says, with the target part_xml_fuzzer:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOOXPACK_FUZZ=ON
//   -DMIRVEL_BUILD_TESTS=OFF -DMIRVEL_BUILD_BENCH=OFF && cmake --build build-fuzz --target
//   part_xml_fuzzer && mkdir -p build-fuzz/part_xml_corpus
//   && build-fuzz/ooxpack/part_xml_fuzzer -max_total_time=300
//   build-fuzz/part_xml_corpus ooxpack/fuzz/corpus/part_xml
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ooxpack/reader/content_types.hpp"
#include "ooxpack/reader/document.hpp"
#include "ooxpack/reader/endnotes.hpp"
#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/footnotes.hpp"
#include "ooxpack/reader/numberings.hpp"
#include "ooxpack/reader/rels.hpp"
#include "ooxpack/reader/styles.hpp"

namespace {

template <class Read>
void attempt(Read read) {
  try {
    read();
  } catch (const ooxpack::reader::failure::ReaderFailure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace r = ooxpack::reader;
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  attempt([&] { r::document::from_xml(xml); });
  attempt([&] { r::styles::from_xml(xml); });
  attempt([&] { r::numberings::from_xml(xml); });
  attempt([&] { r::footnotes::from_xml(xml); });
  attempt([&] { r::endnotes::from_xml(xml); });
  attempt([&] { r::rels::from_xml(xml); });
  attempt([&] { r::content_types::from_xml(xml); });
  return 0;
}
