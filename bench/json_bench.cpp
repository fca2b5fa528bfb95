// Measures the speed of reading and writing Pandoc JSON.
//
//   json_bench        generated documents of about 2 MB and 20 MB: MB/s of
//                     from_json and to_json, peak memory, and how the time
//                     grows from the small to the large document
//   json_bench FILE   the same figures for FILE, and whether writing and
//                     reading it again gives the same document

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "corpus.hpp"
#include "measure.hpp"
#include "velmora/error.hpp"
#include "velmora/pandoc.hpp"

namespace {

using bench::best_seconds;
using bench::peak_memory_mib;

struct Figures {
  double read_seconds;
  double write_seconds;
};

Figures measure(const std::string& label, const std::string& text) {
  Figures f;
  // The peak of one reading, the text and the document together.
  bench::reset_peak_memory();
  velmora::Pandoc doc = velmora::Pandoc::from_json(text);
  const double read_peak = bench::peak_memory_since_reset_mib();
  f.read_seconds = best_seconds([&] { velmora::Pandoc::from_json(text); });
  f.write_seconds = best_seconds([&] { doc.to_json(); });
  double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%s (%zu bytes): from_json %.1f MB/s, to_json %.1f MB/s, peak memory %.1f MiB\n",
              label.c_str(), text.size(), mb / f.read_seconds, mb / f.write_seconds,
              peak_memory_mib());
  std::printf("  peak of one from_json with its input: %.1f MiB, %.1fx the input\n", read_peak,
              read_peak * 1024 * 1024 / static_cast<double>(text.size()));
  return f;
}

int run_generated() {
  // Peak memory only grows: the small document is measured first.
  std::string small = bench::generate_document(2'000'000).to_json();
  Figures s = measure("generated", small);
  std::string large = bench::generate_document(20'000'000).to_json();
  Figures l = measure("generated", large);
  double size_ratio = static_cast<double>(large.size()) / static_cast<double>(small.size());
  std::printf("time ratio large/small (size ratio %.1f): from_json %.1f, to_json %.1f\n",
              size_ratio, l.read_seconds / s.read_seconds, l.write_seconds / s.write_seconds);
  return 0;
}

int run_file(const char* path) {
  std::optional<std::string> text = bench::read_input(path);
  if (!text) return 1;
  try {
    measure(path, *text);
    velmora::Pandoc doc = velmora::Pandoc::from_json(*text);
    bool same = velmora::Pandoc::from_json(doc.to_json()) == doc;
    std::printf("round trip: %s\n", same ? "identical" : "different");
    return same ? 0 : 1;
  } catch (const velmora::Failure& failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: json_bench [FILE]\n";
    return 2;
  }
  return argc == 2 ? run_file(argv[1]) : run_generated();
}
