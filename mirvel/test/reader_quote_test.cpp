// Blocks inside a quote read back inside it: Markdown written with "write"
// and read back with "read-format" (or "read", as the document's JSON) keeps
// the code, headings, lists, inner quotes and paragraphs of a quote where they
// were, also when one of them opens the quote, and what follows the quote
// after it.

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

// The Markdown written as DOCX and read back with `command`.
std::string written_and_read(const std::string& markdown,
                             const std::string& command = "read-format") {
  TempDir dir;
  const fs::path source = dir.path() / "in.md";
  const fs::path package = dir.path() / "out.docx";
  const fs::path result = dir.path() / "out.txt";
  std::FILE* file = std::fopen(source.c_str(), "wb");
  if (file == nullptr) return "cannot write the source";
  std::fwrite(markdown.data(), 1, markdown.size(), file);
  std::fclose(file);
  mirvel::commands::run(
      {"mirvel", "write", source.string(), package.string(), dir.path().string()});
  mirvel::commands::run(
      {"mirvel", command, package.string(), result.string(), (dir.path() / "media").string()});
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
      {"quote opening with code", "> ```sh\n> code\n> ```\n>\n> text\n",
       quote_fence(">   ", 73, "sh") + ">   code\n" + quote_fence(">   ", 76) + ">\n>   text\n"},
      {"quote opening with a heading", "> ## Head\n>\n> text\n", ">   ## Head\n>\n>   text\n"},
      {"quote opening with a list, its numbers kept", "> 3. one\n> 4. two\n>    - sub\n",
       ">   3.  one\n>\n>   4.  two\n>\n>       -   sub\n"},
      {"quote opening with an inner quote", "> > inner\n>\n> outer\n",
       ">   >   inner\n>\n>   outer\n"},
      {"two paragraphs in one quote", "> a\n>\n> b\n", ">   a\n>\n>   b\n"},
      {"quotes apart stay two", "> a\n\nbetween\n\n> b\n", ">   a\n\nbetween\n\n>   b\n"},
      {"inner quote of two paragraphs", "> a\n>\n> > b\n> >\n> > c\n>\n> d\n",
       ">   a\n>\n>   >   b\n>   >\n>   >   c\n>\n>   d\n"},
      {"inner quote of two paragraphs opening the quote", "> > a\n> >\n> > b\n",
       ">   >   a\n>   >\n>   >   b\n"},
      {"quote in a list item of a quote", "> - item\n>\n>   > q\n>\n> after\n",
       ">   -   item\n>\n>       >   q\n>\n>   after\n"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(written_and_read(c.markdown), c.expected) << c.name;
  }
}

// The document "read" gives holds the same quotes.
TEST(ReaderQuote, ReadGivesTheQuotesInTheDocument) {
  const std::string quote_of_heading_and_list =
      R"({"t":"BlockQuote","c":[{"t":"Header","c":[2,["",[],[]],[{"t":"Str","c":"H"}]]},)"
      R"({"t":"OrderedList","c":[[2,{"t":"DefaultStyle"},{"t":"DefaultDelim"}],)"
      R"([[{"t":"Para","c":[{"t":"Str","c":"two"}]}]]]}]})";
  const std::string quote_of_two_paragraphs =
      R"({"t":"BlockQuote","c":[{"t":"Para","c":[{"t":"Str","c":"a"}]},)"
      R"({"t":"Para","c":[{"t":"Str","c":"b"}]}]})";
  const QuoteCase cases[] = {
      {"heading, then a list starting at 2", "> ## H\n>\n> 2. two\n", quote_of_heading_and_list},
      {"two paragraphs", "> a\n>\n> b\n", quote_of_two_paragraphs},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(written_and_read(c.markdown, "read"),
              R"({"meta":{},"blocks":[)" + c.expected + R"(],"pandoc-api-version":[1,20]})")
        << c.name;
  }
}

}  // namespace
