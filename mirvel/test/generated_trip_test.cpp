// Generated Markdown documents (hostile text, nested formatting, tables,
// links, formulas) settle after one trip through "write" and "read-format":
// the second trip gives back the structure the first gave. The documents
// come from a seeded generator; those the second trip still changes are
// counted by what changed, and the families are printed.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ast_show.hpp"
#include "joined_text.hpp"
#include "markdown_generator.hpp"
#include "mirvel/options.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/pipeline/package.hpp"
#include "ooxpack/zipper.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"
#include "velmora/visitor.hpp"

namespace generated_trip {
namespace {

namespace fs = std::filesystem;
using mirvel::test::TempDir;

constexpr std::uint32_t SEED = 56;
constexpr std::size_t DOCUMENTS = 3000;
// The share of documents, in per mille, that the second trip must leave as
// the first gave them: where the conversion stands now (2,977 of 3,000; the
// goal was 970). Raise the mark as the families the test prints settle.
constexpr std::size_t SETTLED_PER_MILLE = 992;

using mirvel::test::markdown_generator::Generator;

// A document's structure, without what the Markdown form cannot keep: the
// text split into Str, Space and SoftBreak elements in other ways.
class TextJoiner : public velmora::visitor::MutVisitor {
 public:
  void visit_block(velmora::Block& block) override {
    if (auto* para = std::get_if<velmora::Para>(&block)) join(para->content);
    if (auto* plain = std::get_if<velmora::Plain>(&block)) join(plain->content);
    if (auto* header = std::get_if<velmora::Header>(&block)) join(header->content);
    walk_block(block);
  }
  void visit_inline(velmora::Inline& element) override {
    if (auto* emph = std::get_if<velmora::Emph>(&element)) join(emph->content);
    if (auto* strong = std::get_if<velmora::Strong>(&element)) join(strong->content);
    if (auto* strike = std::get_if<velmora::Strikeout>(&element)) join(strike->content);
    if (auto* link = std::get_if<velmora::Link>(&element)) join(link->content);
    walk_inline(element);
  }

 private:
  static void join(velmora::Inlines& inlines) { mirvel::test::join_adjacent_text(inlines); }
};

// Marks nested alone inside one another (emphasis holding only strong)
// nested in one order, strong outermost, for telling a change of that order
// from other changes.
class MarkOrder : public velmora::visitor::MutVisitor {
 public:
  void visit_inline(velmora::Inline& element) override {
    unsigned marks = 0;
    velmora::Inlines content;
    for (velmora::Inline* at = &element;;) {
      const unsigned mark = mark_of(*at);
      velmora::Inlines* inner = content_of(*at);
      if (mark == 0 || (marks & mark) != 0) break;
      marks |= mark;
      content = *inner;
      if (content.size() != 1) break;
      at = &content.front();
    }
    if (std::popcount(marks) >= 2) {
      if ((marks & 4) != 0) content = {velmora::Strikeout{std::move(content)}};
      if ((marks & 2) != 0) content = {velmora::Emph{std::move(content)}};
      if ((marks & 1) != 0) content = {velmora::Strong{std::move(content)}};
      element = std::move(content.front());
    }
    walk_inline(element);
  }

 private:
  static unsigned mark_of(const velmora::Inline& element) {
    if (std::holds_alternative<velmora::Strong>(element)) return 1;
    if (std::holds_alternative<velmora::Emph>(element)) return 2;
    if (std::holds_alternative<velmora::Strikeout>(element)) return 4;
    return 0;
  }
  static velmora::Inlines* content_of(velmora::Inline& element) {
    if (auto* strong = std::get_if<velmora::Strong>(&element)) return &strong->content;
    if (auto* emph = std::get_if<velmora::Emph>(&element)) return &emph->content;
    if (auto* strike = std::get_if<velmora::Strikeout>(&element)) return &strike->content;
    return nullptr;
  }
};

// What a trip gave: its Markdown and the structure of that Markdown read
// back.
struct Trip {
  std::string markdown;
  velmora::Blocks blocks;
  std::string structure;
};

Trip read_back(std::string markdown) {
  velmora::Blocks blocks = mirvel::pipeline::parse_markdown(markdown, {}).blocks;
  TextJoiner().visit_vec_block(blocks);
  std::string shown = mirvel::test::show(blocks);
  return {std::move(markdown), std::move(blocks), std::move(shown)};
}

std::string in_mark_order(velmora::Blocks blocks) {
  MarkOrder().visit_vec_block(blocks);
  return mirvel::test::show(blocks);
}

// The options of a command line, as the host gives them.
mirvel::Opts options_of(const std::vector<std::string>& arguments) {
  return std::get<mirvel::Opts>(mirvel::options::parse(arguments));
}

// The archive of a package, zipped into memory.
std::string archive_of(mirvel::pipeline::Package package) {
  const int fd = ::memfd_create("package", 0);
  if (fd < 0) throw std::runtime_error("memfd_create failed");
  std::string bytes;
  if (!ooxpack::zipper::zip(::dup(fd), std::move(package.parts().docx))) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::max<off_t>(size, 0)));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != size) bytes.clear();
  }
  ::close(fd);
  return bytes;
}

// One trip of Markdown text through "write" and "read-format" with the
// options of their command lines, the package kept in memory, `dir` the
// folder of both.
std::string trip(const std::string& markdown, const fs::path& dir) {
  const mirvel::Opts write = options_of({"mirvel", "write", "in.md", "out.docx", dir.string()});
  const mirvel::Opts read = options_of(
      {"mirvel", "read-format", "out.docx", "back.md", dir.string(), "--media", "media"});
  try {
    const std::string package = archive_of(mirvel::pipeline::write_markdown(
        mirvel::pipeline::markdown_input(markdown, "in.md", mirvel::pipeline::BinaryInput::Refused),
        write.parse, write.write_options()));
    return mirvel::pipeline::read_markdown(mirvel::pipeline::DocxSource::open(package),
                                           read.read_options(), read.format);
  } catch (const velmora::Failure& failure) {
    return std::string("failure: ") + failure.what();
  }
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Two spaces in a row inside a line.
std::size_t double_spaces(const std::string& text) {
  return count_of(text, "  ") - count_of(text, "  \n");
}

bool first_change_in_a_table(const Trip& first, const Trip& second) {
  const std::size_t common = std::min(first.blocks.size(), second.blocks.size());
  for (std::size_t b = 0; b < common; ++b) {
    if (mirvel::test::show(velmora::Blocks{first.blocks[b]}) !=
        mirvel::test::show(velmora::Blocks{second.blocks[b]})) {
      return std::holds_alternative<velmora::Table>(first.blocks[b]);
    }
  }
  return false;
}

// The family of a change, by what differs between the two trips. The
// formula families and the hard breaks come first.
std::string family_of(const Trip& first, const Trip& second) {
  const std::string& a = first.markdown;
  const std::string& b = second.markdown;
  if (a.starts_with("failure: ") || b.starts_with("failure: ")) return "failure";
  if (count_of(b, "\\mathrm{\\backslash}") > count_of(a, "\\mathrm{\\backslash}")) {
    return "formula: \\backslash becomes \\mathrm{\\backslash}";
  }
  if (count_of(b, "{}_") > count_of(a, "{}_")) return "formula: _ becomes {}_";
  if (count_of(second.structure, "Math") < count_of(first.structure, "Math")) {
    return "formula lost";
  }
  if (count_of(second.structure, "LineBreak") != count_of(first.structure, "LineBreak") ||
      a.find("&#32;") != std::string::npos) {
    return "hard line break at an edge";
  }
  if (double_spaces(b) < double_spaces(a)) return "two spaces in a row become one";
  if (in_mark_order(first.blocks) == in_mark_order(second.blocks)) {
    return "marks nested alone change their order";
  }
  for (std::string_view mark : {"Emph", "Strong", "Strikeout"}) {
    if (count_of(second.structure, mark) != count_of(first.structure, mark)) {
      return "formatting: " + std::string(mark);
    }
  }
  if (first_change_in_a_table(first, second)) return "table cell";
  return "other";
}

// Families whose faults other parts of the conversion own: formulas, and the
// formatter's hard breaks and spaces beside marks.
bool is_elsewhere(const std::string& family) {
  return family.starts_with("formula") || family.starts_with("hard line break") ||
         family.starts_with("two spaces");
}

TEST(GeneratedTrip, DocumentsSettleAfterOneTrip) {
  const TempDir dir;
  Generator generator(SEED);
  std::map<std::string, std::size_t> families;
  std::map<std::string, std::string> examples;
  std::size_t settled = 0;
  for (std::size_t n = 0; n < DOCUMENTS; ++n) {
    const std::string source = generator.document();
    const Trip first = read_back(trip(source, dir.path()));
    const Trip second = read_back(trip(first.markdown, dir.path()));
    if (first.structure == second.structure && !first.markdown.starts_with("failure: ")) {
      ++settled;
      continue;
    }
    const std::string family = family_of(first, second);
    if (families[family]++ == 0) {
      examples[family] = "source:\n" + source + "first trip:\n" + first.markdown +
                         "second trip:\n" + second.markdown;
    }
  }
  std::size_t elsewhere = 0;
  std::string report;
  for (const auto& [family, count] : families) {
    if (is_elsewhere(family)) elsewhere += count;
    report += "  " + std::to_string(count) + " " + family + "\n";
  }
  for (const auto& [family, example] : examples) report += "--- " + family + "\n" + example;
  std::cout << settled << " of " << DOCUMENTS << " settled after one trip; " << settled + elsewhere
            << " without the families of formulas, hard breaks and spaces\n"
            << report;
  EXPECT_GE(settled * 1000, DOCUMENTS * SETTLED_PER_MILLE) << report;
}

}  // namespace
}  // namespace generated_trip
