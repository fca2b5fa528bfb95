// Blocks inside a quote read back inside it: Markdown written with "write"
// and read back with "read-format" keeps the code, headings, lists and inner
// quotes of a quote where they were, and what follows the quote after it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "mirvel/commands.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::read_file;
using mirvel::test::TempDir;

// A code fence of the formatter: as long as fills the line after `prefix`.
std::string quote_fence(const std::string& prefix, std::size_t length,
                        const std::string& info = "") {
  return prefix + std::string(length, '~') + (info.empty() ? "" : " " + info) + "\n";
}

std::string written_and_read(const std::string& markdown) {
  TempDir dir;
  const fs::path source = dir.path() / "in.md";
  const fs::path package = dir.path() / "out.docx";
  const fs::path result = dir.path() / "out.md";
  std::FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) return "cannot write the source";
  std::fwrite(markdown.data(), 1, markdown.size(), file);
  std::fclose(file);
  mirvel::commands::run(
      {"mirvel", "write", source.string(), package.string(), dir.path().string()});
  mirvel::commands::run({"mirvel", "read-format", package.string(), result.string(),
                         (dir.path() / "media").string()});
  return read_file(result);
}

struct QuoteCase {
  const char* name;
  std::string markdown;
  std::string expected;
};

TEST(ReaderQuote, BlocksInsideAQuoteReadBackInsideIt) {
  const QuoteCase cases[] = {
      {"code", "> text\n>\n> ```sh\n> code\n> line\n> ```\n",
       ">   text\n>\n" + quote_fence(">   ", 73, "sh") + ">   code\n>   line\n" +
           quote_fence(">   ", 76)},
      {"heading and the text after it", "> text\n>\n> ### Head\n>\n> more\n",
       ">   text\n>\n>   ### Head\n>\n>   more\n"},
      {"numbered list with its start and a sub-list", "> text\n>\n> 3. one\n> 4. two\n>    - sub\n",
       ">   text\n>\n>   3.  one\n>\n>   4.  two\n>\n>       -   sub\n"},
      {"inner quote holding code", "> text\n>\n> > inner\n> >\n> > ```\n> > c\n> > ```\n",
       ">   text\n>\n>   >   inner\n>   >\n" + quote_fence(">   >   ", 72) + ">   >   c\n" +
           quote_fence(">   >   ", 72)},
      {"text after an inner quote", "> a\n>\n> > inner\n>\n> b\n",
       ">   a\n>\n>   >   inner\n>\n>   b\n"},
      {"a mix, then a paragraph after the quote",
       "> a\n>\n> ## H\n>\n> ```\n> x\n> ```\n>\n> - l\n>\n> > n\n\nafter\n",
       ">   a\n>\n>   ## H\n>\n" + quote_fence(">   ", 76) + ">   x\n" + quote_fence(">   ", 76) +
           ">\n>   -   l\n>\n>   >   n\n\nafter\n"},
      {"blocks after a quote stay after it", "> a\n\n```\nx\n```\n\n## After\n\n1. out\n",
       ">   a\n\n" + quote_fence("", 80) + "x\n" + quote_fence("", 80) + "\n## After\n\n1.  out\n"},
      {"quote paragraphs in a row stay quotes of their own", "> a\n>\n> b\n", ">   a\n\n>   b\n"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(written_and_read(c.markdown), c.expected) << c.name;
  }
}

}  // namespace
