// Measures the speed of the Markdown parser (mirvel::pipeline::parse_markdown).
//
//   markdown_bench        generated documents of about 200 KB and 5 MB: MB/s,
//                         peak memory, and how the time grows from the small
//                         to the large document
//   markdown_bench FILE   the same figures for FILE

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "corpus.hpp"
#include "measure.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/pipeline.hpp"

namespace {

using bench::peak_memory_mib;

double measure(const std::string& label, const std::string& text) {
  double seconds =
      bench::best_seconds([&] { mirvel::pipeline::parse_markdown(text, {.preserve_html = true}); });
  std::printf("%s (%zu bytes): parse %.1f MB/s, peak memory %.1f MiB\n", label.c_str(), text.size(),
              static_cast<double>(text.size()) / 1e6 / seconds, peak_memory_mib());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: markdown_bench [FILE]\n";
    return 2;
  }
  if (argc == 2) {
    std::optional<std::string> text = bench::read_input(argv[1]);
    if (!text) return 1;
    measure(argv[1], *text);
    return 0;
  }
  std::string small = bench::generate_markdown(200'000);
  std::string large = bench::generate_markdown(5'000'000);
  double s = measure("generated", small);
  double l = measure("generated", large);
  std::printf("time ratio large/small (size ratio %.1f): %.1f\n",
              static_cast<double>(large.size()) / static_cast<double>(small.size()), l / s);
  return 0;
}
