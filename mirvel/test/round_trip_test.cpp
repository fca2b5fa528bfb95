// Markdown written as a package by "write" and read back by "read-format"
// comes back the same on the next trip: text that looks like Markdown (the
// fallback text of a picture that cannot be embedded) stays text, blocks stay
// where they stand, and real documents reach a fix point after one trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dispatch.hpp"
#include "shared_corpus.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::put_file;
using mirvel::test::run;
using mirvel::test::TempDir;

// One trip of the Markdown file `source`, its pictures below `pictures`:
// written as `name`.docx in `dir`, read back into `dir`/`name`/out.md with
// the pictures in media/ beside it. The text read back, or the failure.
std::string trip(const fs::path& source, const fs::path& pictures, const fs::path& dir,
                 const std::string& name) {
  const fs::path package = dir / (name + ".docx");
  const fs::path back = dir / name;
  fs::create_directories(back);
  std::string failure =
      run({"mirvel", "write", source.string(), package.string(), pictures.string()});
  if (failure.empty()) {
    failure = run({"mirvel", "read-format", package.string(), (back / "out.md").string(),
                   back.string(), "--media", "media"});
  }
  return failure.empty() ? mirvel::test::read_file(back / "out.md") : "failure: " + failure;
}

// The first and the second trip of a Markdown file.
std::pair<std::string, std::string> two_trips(const fs::path& source, const fs::path& pictures,
                                              const TempDir& dir) {
  std::string first = trip(source, pictures, dir.path(), "first");
  std::string second =
      trip(dir.path() / "first" / "out.md", dir.path() / "first", dir.path(), "second");
  return {std::move(first), std::move(second)};
}

struct TripCase {
  std::string name;
  std::string markdown;
  std::string first_trip;  // what the first trip gives; empty: the source itself
};

// Mend: each of these changed on every trip (the fallback text of a picture
// gained a backslash each time), or its first trip changed its meaning.
std::vector<TripCase> trip_cases() {
  return {
      {"remote picture as text", "![alt](https://x.org/p.png)\n",
       "![alt\\](https://x.org/p.png)\n"},
      {"missing picture as text", "a ![b](missing.png) c\n", "a ![b\\](missing.png) c\n"},
      {"picture as text inside a link",
       "[![Build](https://x.org/b.svg)](https://x.org/) [![b *c*](https://x.org/c.svg)](u)\n",
       "[!\\[Build\\](https://x.org/b.svg)](https://x.org/) [!\\[b "
       "c\\](https://x.org/c.svg)](u)\n"},
      {"picture as text in a heading, an item and a cell",
       "# T ![b](https://x.org/b.png)\n\n-   ![c](https://x.org/c.png)\n\n"
       "| ![d](https://x.org/d.png) |\n|---|\n| x |\n",
       "# T ![b\\](https://x.org/b.png)\n\n-   ![c\\](https://x.org/c.png)\n\n"
       "| ![d\\](https://x.org/d.png) |\n|----------------------------|\n"
       "| x                          |\n"},
      {"picture as text in emphasis", "*![e](https://x.org/e.png)* **![f](https://x.org/f.png)**\n",
       "*![e\\](https://x.org/e.png)* **![f\\](https://x.org/f.png)**\n"},
      {"text that looks like markup",
       "\\[ \\] a \\*b\\* \\_c\\_ \\~\\~d\\~\\~ \\`e\\` \\<f\\> \\[g\\](h)\n",
       "[ ] a \\*b\\* \\_c\\_ \\~\\~d\\~\\~ \\`e\\` \\<f\\> [g\\](h)\n"},
      {"text that looks like a task box", "-   \\[ \\] a\n-   \\[x\\] b\n",
       "-   \\[ ] a\n\n-   \\[x] b\n"},
      {"emphasis inside strong", "**_a b_** and ***c***\n", "**_a b_** and **_c_**\n"},
      // The bold space between the italic text and what follows it kept the
      // strong emphasis in two.
      {"italic text and a formula in strong", "**_a_ $x$**\n", ""},
      {"italic text and a link in strong", "**_a_ [b](u)**\n", ""},
      // A formula in a link's text is the link's text: alone, between words
      // and beside a code span, bold in a bold link. As in a paragraph, the
      // emphasis around a formula is not kept; a display formula stays in
      // the line of the link's text.
      {"a formula alone in a link", "[$y$](b.md) [$x$](#top)\n", ""},
      {"a formula between words in a link", "[a $y$ b](u) [`c` $\\frac{1}{2}$](u)\n", ""},
      {"a formula in emphasis in a link", "[a _$y$ z_](b.md) [_$y$_](u)\n",
       "[a $y$ *z*](b.md) [$y$](u)\n"},
      {"a display formula in a link", "[a $$y$$](u)\n", "[a $y$](u)\n"},
      {"a bold formula in a bold link", "**[a $y$](u)** **[$y$](u)**\n", ""},
      // Blocks keep their place: a rule and a table stay in their list item
      // (the table is indented as the item's text), quotes apart stay apart
      // (the second starts with a hidden bookmark), and the paragraphs of
      // one quote in an item stay one quote.
      {"a rule in an item", "1.  one\n\n    ***\n\n    after\n\n2.  two\n", ""},
      {"tables in items",
       "-   a\n\n    | x | y |\n    |---|---|\n    | 1 | 2 |\n\n    -   b\n\n"
       "        | z |\n        |---|\n        | 3 |\n\n        after\n\n-   c\n",
       ""},
      {"quotes apart",
       ">   one\n\n>   two\n>\n>   three\n\n>   >   inner\n\n>   >   inner again\n\n>   four\n",
       ""},
      {"lists side by side stay apart, the second keeping its start",
       "1.  a\n\n2.  b\n\n3)  c\n\n-   x\n\n*   y\n", ""},
      {"quotes in an item", "-   a\n\n    >   q1\n    >\n    >   q2\n\n    >   q3\n", ""},
      // A note inside a note is its text in parentheses; the code of its
      // blocks is one line.
      {"a note inside a note",
       "Text[^1].\n\n[^1]: Note with ref[^2] here.\n\n    Second para.\n\n[^2]: Inner.\n\n"
       "    ~~~~\n    code\n    ~~~~\n",
       "Text[^1].\n\n[^1]: Note with ref (Inner. `code`) here.\n\n    Second para.\n"},
  };
}

TEST(RoundTrip, TextAndBlocksComeBackTheSameOnEveryTrip) {
  for (const TripCase& c : trip_cases()) {
    const TempDir dir;
    put_file(dir.path() / "in.md", c.markdown);
    const auto [first, second] = two_trips(dir.path() / "in.md", dir.path(), dir);
    EXPECT_EQ(first, c.first_trip.empty() ? c.markdown : c.first_trip) << "case: " << c.name;
    EXPECT_EQ(second, first) << "case: " << c.name;
  }
}

// The text with the TeX of every formula written between "$$" lines left
// out: how a formula's lines come back is the formula converters' own.
std::string without_formula_blocks(std::string_view text) {
  std::string out;
  bool inside = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line == "$$") inside = !inside;
    if (!inside || line == "$$") {
      out += line;
      out += '\n';
    }
    start = end + 1;
  }
  return out;
}

// Every real document comes back from a second trip as the first trip left
// it, but for the lines of its display formulas.
TEST(RoundTrip, RealDocumentsReachAFixPointAfterOneTrip) {
  const auto corpus = mirvel::test::shared_corpus("markdown");
  if (!corpus) GTEST_SKIP() << "the shared corpus is absent";
  std::size_t documents = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    ++documents;
    const TempDir dir;
    const auto [first_trip, second_trip] = two_trips(entry.path(), entry.path().parent_path(), dir);
    const std::string first = without_formula_blocks(first_trip);
    const std::string second = without_formula_blocks(second_trip);
    EXPECT_FALSE(first.starts_with("failure: ")) << entry.path() << ": " << first;
    if (second == first) continue;
    // The first line that differs, not the whole document.
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    const std::size_t line =
        first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
    ADD_FAILURE() << "document: " << fs::relative(entry.path(), *corpus)
                  << "\nfirst trip:  " << first.substr(line, first.find('\n', at) - line)
                  << "\nsecond trip: " << second.substr(line, second.find('\n', at) - line);
  }
  EXPECT_GT(documents, 0u);
}

}  // namespace
