// Measures "write" with citations: a document citing a CSL JSON
// bibliography, converted through the C interface as the host does it, in
// "apa" and in "ieee". Prints the wall and processor times and peak memory
// for 1,000 citations of 2,500 entries and for 2,000 citations of 5,000
// entries, and how the processor time grows between them (about 2 when the
// work is linear). Given a style,
// a number of citations and a number of entries it measures that one case,
// so that citations and entries can be doubled apart, or the case run under
// an instruction counter.
//
//   citer_bench [STYLE CITATIONS ENTRIES [RUNS]]

#include <time.h>
#include <unistd.h>

#include <algorithm>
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

const char* const FAMILIES[] = {"Smith",  "Jones",  "Garcia", "Nguyen",  "Okafor",
                                "Muller", "Rossi",  "Kim",    "Silva",   "Novak",
                                "Haddad", "Larsen", "Tanaka", "Ivanova", "Brown"};
const char* const GIVEN[] = {"Anna",   "Ben", "Chen", "Dana", "Emil",
                             "Fatima", "Gil", "Hana", "Ivo",  "Jun"};

// Entries come in pairs by one author in one year (an entry of the first
// half and its twin in the second), and ten authors of a family publish in
// the same year, so many citations need disambiguation (given names, year
// suffixes). The years run on with the number of entries, so that doubling
// citations and entries keeps the share of ambiguous citations.
std::string bibliography(int entries) {
  std::string out = "[\n";
  const int half = std::max(1, entries / 2);
  for (int i = 0; i < entries; ++i) {
    if (i > 0) out += ",\n";
    int pair = i % half;
    const char* family = FAMILIES[pair % 15];
    const char* given = GIVEN[(pair / 15) % 10];
    int year = 1990 + pair / 150;
    out += "{\"id\": \"e" + std::to_string(i) + "\", \"type\": \"" +
           (i % 3 ? "article-journal" : "book") + "\", \"title\": \"Title of work number " +
           std::to_string(i) + "\", \"author\": [{\"family\": \"" + family + "\", \"given\": \"" +
           given + "\"}], \"issued\": {\"date-parts\": [[" + std::to_string(year) +
           "]]}, \"container-title\": \"Journal " + std::to_string(i % 40) +
           "\", \"volume\": " + std::to_string(i % 50 + 1) + ", \"page\": \"" +
           std::to_string(i % 300 + 1) + "-" + std::to_string(i % 300 + 12) +
           "\", \"publisher\": \"Press\"}";
  }
  return out + "\n]\n";
}

// Cite i takes the entry of number i spread by a prime; the second cites of
// bracketed citations continue the numbering after the first cites. So up to
// the number of entries, the cited entries are all different, and doubling
// citations and entries together doubles the entries cited.
std::string key_of(long cite, int entries) {
  return "e" + std::to_string(cite * 7919 % entries);
}

std::string document(int citations, int entries) {
  std::string out = "# Citations\n\n";
  for (int i = 0; i < citations; ++i) {
    if (i % 4 == 0) {
      out += "As @" + key_of(i, entries) + " shows, the claim holds. ";
    } else {
      out += "A sentence with a citation [see @" + key_of(i, entries) + ", p. 4; @" +
             key_of(static_cast<long>(citations) + i, entries) + "]. ";
    }
    if (i % 10 == 9) out += "\n\n";
  }
  return out + "\n";
}

struct Times {
  double wall = 1e300;
  double processor = 1e300;
};

Times run_write(const fs::path& folder, const char* style) {
  std::string input = (folder / "input.md").string();
  std::string output = (folder / "out.docx").string();
  std::string dir = folder.string();
  const char* argv[] = {"mirvel",           "write", input.c_str(), output.c_str(), dir.c_str(),
                        "--citation-style", style};
  auto start = std::chrono::steady_clock::now();
  double processor_start = bench::processor_seconds(CLOCK_PROCESS_CPUTIME_ID);
  if (mirvel_run(argv, 7) != 0) {
    char message[1024] = {};
    mirvel_last_error(message, sizeof message);
    std::fprintf(stderr, "write failed: %s\n", message);
    std::exit(1);
  }
  return {bench::seconds_since(start),
          bench::processor_seconds(CLOCK_PROCESS_CPUTIME_ID) - processor_start};
}

// The best wall and processor times of `runs` writes.
double measure(const char* style, int citations, int entries, int runs = 2) {
  fs::path folder = fs::temp_directory_path() / ("mirvel-citer-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "references.json") << bibliography(entries);
  std::ofstream(folder / "input.md") << document(citations, entries);
  Times best;
  for (int run = 0; run < runs; ++run) {
    Times times = run_write(folder, style);
    best = {std::min(best.wall, times.wall), std::min(best.processor, times.processor)};
  }
  std::printf(
      "write --citation-style %s, %d citations, %d entries: %.3f s (processor %.3f s), peak memory "
      "%.1f MiB\n",
      style, citations, entries, best.wall, best.processor, bench::peak_memory_mib());
  fs::remove_all(folder);
  return best.processor;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 || argc == 5) {
    measure(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 2);
    return 0;
  }
  for (const char* style : {"apa", "ieee"}) {
    double small = measure(style, 1000, 2500);
    double large = measure(style, 2000, 5000);
    std::printf("%s: processor time ratio for twice the citations and entries: %.2f\n", style,
                large / small);
  }
  return 0;
}
