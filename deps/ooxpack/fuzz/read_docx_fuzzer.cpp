// libFuzzer target: whole packages through read_docx.
//
// An input whose first byte is odd is the main document part of a package
// built around it (with pictures, a hyperlink and notes related), so that the
// reading of the document and the resolving of its relationships are fuzzed
// past the archive's checksums; any other input is a package as it stands.
//
// Build and run (clang with libFuzzer; a few minutes from the seed corpus):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOOXPACK_FUZZ=ON
//   -DMIRVEL_BUILD_TESTS=OFF -DMIRVEL_BUILD_BENCH=OFF && cmake --build build-fuzz --target
//   read_docx_fuzzer && build-fuzz/deps/ooxpack/read_docx_fuzzer -max_total_time=300
//   -rss_limit_mb=2048 build-fuzz/read_docx_corpus deps/ooxpack/fuzz/corpus/read_docx
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../test/reader_support.hpp"
#include "ooxpack/reader.hpp"

namespace {

namespace rs = reader_support;

// A package whose main document part is `document`.
std::string package_around(std::string_view document) {
  auto entries = rs::minimal_entries("", {{"rId1", "image", "media/image1.png"},
                                          {"rId2", "image", "https://example.org/a.png"},
                                          {"rId3", "hyperlink", "https://example.org/"},
                                          {"rId4", "footnotes", "footnotes.xml"},
                                          {"rId5", "endnotes", "endnotes.xml"}});
  entries[2] = rs::stored("word/document.xml", std::string(document));
  entries.push_back(rs::stored("word/media/image1.png", "\x89PNG"));
  entries.push_back(rs::stored("word/footnotes.xml", std::string(document)));
  entries.push_back(rs::stored("word/endnotes.xml", std::string(document)));
  entries.push_back(rs::stored("word/_rels/footnotes.xml.rels",
                               rs::rels_xml({{"rId3", "hyperlink", "https://example.org/"}})));
  return rs::zip(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool wrapped = size > 0 && (data[0] & 1) != 0;
  const std::string bytes = wrapped ? package_around(input.substr(1)) : std::string(input);
  try {
    ooxpack::reader::read_docx(bytes);
  } catch (const velmora::Failure&) {
    // "hyperlink target missing in rels" and "image missing in rels".
  }
  return 0;
}
