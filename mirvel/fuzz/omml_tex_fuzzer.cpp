// libFuzzer target: Office Math text through the OMML reader and the TeX
// writer. An input whose first byte is odd is the content of a formula, put
// in the "<m:oMathPara>" wrapper the DOCX reader uses (so that its prefixes
// are declared); any other input is read as it stands.
//
// Build and run with the package reader's fuzzers (clang with libFuzzer; a few
// minutes from the seed corpus):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOOXPACK_FUZZ=ON
//   -DMIRVEL_BUILD_TESTS=OFF -DMIRVEL_BUILD_BENCH=OFF && cmake --build build-fuzz --target
//   omml_tex_fuzzer && mkdir -p build-fuzz/omml_tex_corpus
//   && build-fuzz/mirvel/omml_tex_fuzzer -max_total_time=300
//   -rss_limit_mb=2048 build-fuzz/omml_tex_corpus mirvel/fuzz/corpus/omml_tex
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "mirvel/mather/readers/omml.hpp"
#include "mirvel/mather/writers/tex.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace omml = mirvel::mather::readers::omml;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string text(input);
  if (!input.empty() && (input.front() & 1) != 0) {
    text = "<m:oMathPara>" + std::string(input.substr(1)) + "</m:oMathPara>";
  }
  auto read = omml::parse(text);
  if (auto* exps = std::get_if<mirvel::mather::ast::Exps>(&read)) {
    mirvel::mather::writers::tex::format(*exps);
  } else if (std::get<omml::ParseError>(read).message.rfind("Error parsing XML: ", 0) != 0) {
    std::abort();  // every refusal carries the reader's prefix
  }
  return 0;
}
