// Measures "write" with citations: a document citing a CSL JSON
// bibliography, converted through the C interface as the host does it, in
// "apa" and in "ieee". Prints the time and peak memory for 1,000 citations
// of 2,500 entries and for 2,000 citations of 5,000 entries, and how the
// time grows between them (about 2 when the work is linear).
//
//   citer_bench

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "measure.hpp"
#include "mirvel/c_interface.h"

namespace {

namespace fs = std::filesystem;

const char* const FAMILIES[] = {"Smith", "Jones", "Garcia", "Nguyen", "Okafor", "Muller", "Rossi", "Kim",
                                "Silva", "Novak", "Haddad", "Larsen", "Tanaka", "Ivanova", "Brown"};
const char* const GIVEN[] = {"Anna", "Ben", "Chen", "Dana", "Emil", "Fatima", "Gil", "Hana", "Ivo", "Jun"};

// Entries share authors and years often enough that many citations need
// disambiguation (given names, year suffixes).
std::string bibliography(int entries) {
  std::string out = "[\n";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) out += ",\n";
    const char* family = FAMILIES[i % 15];
    const char* given = GIVEN[(i / 15) % 10];
    int year = 1990 + (i / 150) % 30;
    out += "{\"id\": \"e" + std::to_string(i) + "\", \"type\": \"" + (i % 3 ? "article-journal" : "book") +
           "\", \"title\": \"Title of work number " + std::to_string(i) + "\", \"author\": [{\"family\": \"" +
           family + "\", \"given\": \"" + given + "\"}], \"issued\": {\"date-parts\": [[" + std::to_string(year) +
           "]]}, \"container-title\": \"Journal " + std::to_string(i % 40) + "\", \"volume\": " +
           std::to_string(i % 50 + 1) + ", \"page\": \"" + std::to_string(i % 300 + 1) + "-" +
           std::to_string(i % 300 + 12) + "\", \"publisher\": \"Press\"}";
  }
  return out + "\n]\n";
}

std::string document(int citations, int entries) {
  std::string out = "# Citations\n\n";
  for (int i = 0; i < citations; ++i) {
    int key = static_cast<int>((static_cast<long>(i) * 7919) % entries);
    if (i % 4 == 0) {
      out += "As @e" + std::to_string(key) + " shows, the claim holds. ";
    } else {
      out += "A sentence with a citation [see @e" + std::to_string(key) + ", p. 4; @e" +
             std::to_string((key + 1) % entries) + "]. ";
    }
    if (i % 10 == 9) out += "\n\n";
  }
  return out + "\n";
}

double run_write(const fs::path& folder, const char* style) {
  std::string input = (folder / "input.md").string();
  std::string output = (folder / "out.docx").string();
  std::string dir = folder.string();
  const char* argv[] = {"mirvel", "write", input.c_str(), output.c_str(), dir.c_str(), "--citation-style", style};
  auto start = std::chrono::steady_clock::now();
  if (mirvel_run(argv, 7) != 0) {
    char message[1024] = {};
    mirvel_last_error(message, sizeof message);
    std::fprintf(stderr, "write failed: %s\n", message);
    std::exit(1);
  }
  return bench::seconds_since(start);
}

double measure(const char* style, int citations, int entries) {
  fs::path folder = fs::temp_directory_path() / ("mirvel-citer-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "references.json") << bibliography(entries);
  std::ofstream(folder / "input.md") << document(citations, entries);
  double best = 1e300;
  for (int run = 0; run < 2; ++run) best = std::min(best, run_write(folder, style));
  std::printf("write --citation-style %s, %d citations, %d entries: %.3f s, peak memory %.1f MiB\n", style,
              citations, entries, best, bench::peak_memory_mib());
  fs::remove_all(folder);
  return best;
}

}  // namespace

int main() {
  for (const char* style : {"apa", "ieee"}) {
    double small = measure(style, 1000, 2500);
    double large = measure(style, 2000, 5000);
    std::printf("%s: time ratio for twice the citations and entries: %.2f\n", style, large / small);
  }
  return 0;
}
