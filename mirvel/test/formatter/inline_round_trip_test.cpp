// Inline text read back as it was written: every inline tree over plain
// text, punctuation, spaces and the three marks, formatted and parsed again,
// comes back with the same characters, every space where it was; the marks
// come back wherever a delimiter can pair, and the few that cannot are
// counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "../ast_build.hpp"
#include "../ast_show.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::formatter {
namespace {

using namespace ast_build;

// One character of a document's text (of its code too, or one link
// destination), with how many emphasis, strong and strike-through marks
// stand around it.
struct Unit {
  std::string text;
  std::array<int, 3> marks{};
  bool operator==(const Unit&) const = default;
};

bool is_blank_unit(const Unit& unit) {
  return unit.text == " " || unit.text == "\n";
}

// The text of a document as units: blocks apart, the blanks at either end of
// a block's text left out (the reader drops them), and the spaces beside a
// hard break too (never seen).
class Units {
 public:
  std::vector<Unit> of(const Blocks& blocks) {
    for (const Block& block : blocks) add_block(block);
    return std::move(units_);
  }

 private:
  void add_block(const Block& block) {
    if (const auto* para = std::get_if<velmora::Para>(&block)) return add_text(para->content);
    if (const auto* plain = std::get_if<velmora::Plain>(&block)) return add_text(plain->content);
    if (const auto* header = std::get_if<velmora::Header>(&block)) {
      // A heading is one line: its hard breaks are spaces.
      breaks_as_spaces_ = true;
      add_text(header->content);
      breaks_as_spaces_ = false;
      return;
    }
    if (const auto* list = std::get_if<velmora::BulletList>(&block)) {
      for (const Blocks& item : list->items) {
        for (const Block& inner : item) add_block(inner);
      }
    }
    if (const auto* table = std::get_if<velmora::Table>(&block)) {
      for (const velmora::Cell& cell : *table->header) {
        for (const Block& inner : cell) add_block(inner);
      }
      for (const velmora::Row& row : *table->rows) {
        for (const velmora::Cell& cell : row) {
          for (const Block& inner : cell) add_block(inner);
        }
      }
    }
  }
  void add_text(const Inlines& inlines) {
    std::vector<Unit> saved = std::exchange(units_, {});
    const std::array<int, 3> outer = std::exchange(marks_, {});
    add_inlines(inlines);
    marks_ = outer;
    std::vector<Unit> text = std::exchange(units_, std::move(saved));
    // The spaces on either side of a hard break.
    std::vector<bool> beside_break(text.size(), false);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i].text != "\n") continue;
      for (std::size_t j = i; j > 0 && text[j - 1].text == " "; --j) beside_break[j - 1] = true;
      for (std::size_t j = i + 1; j < text.size() && text[j].text == " "; ++j) {
        beside_break[j] = true;
      }
    }
    std::vector<Unit> kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!beside_break[i]) kept.push_back(text[i]);
    }
    std::size_t first = 0;
    std::size_t end = kept.size();
    while (first < end && is_blank_unit(kept[first])) ++first;
    while (end > first && is_blank_unit(kept[end - 1])) --end;
    if (first == end) return;
    units_.push_back({"\xC2\xB6", {}});
    units_.insert(units_.end(), kept.begin() + static_cast<std::ptrdiff_t>(first),
                  kept.begin() + static_cast<std::ptrdiff_t>(end));
  }
  void add(std::string text) {
    if (breaks_as_spaces_ && text == "\n") text = " ";
    units_.push_back({std::move(text), marks_});
  }
  // The text of a link or picture, without hard breaks at its ends (they
  // are not written).
  void add_bracketed(const Inlines& content) {
    const std::size_t start = units_.size();
    add_inlines(content);
    std::size_t end = units_.size();
    while (end > start && is_blank_unit(units_[end - 1])) --end;
    const bool break_at_end =
        std::any_of(units_.begin() + static_cast<std::ptrdiff_t>(end), units_.end(),
                    [](const Unit& u) { return u.text == "\n"; });
    if (break_at_end) units_.resize(end);
    std::size_t first = start;
    while (first < units_.size() && units_[first].text == "\n") ++first;
    units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(start),
                 units_.begin() + static_cast<std::ptrdiff_t>(first));
  }
  void add_marked(int kind, const Inlines& content) {
    ++marks_[kind];
    add_inlines(content);
    --marks_[kind];
  }
  void add_inlines(const Inlines& inlines) {
    for (const Inline& element : inlines) add_inline(element);
  }
  void add_inline(const Inline& element) {
    if (const auto* str = std::get_if<velmora::Str>(&element)) {
      std::size_t pos = 0;
      while (pos < str->text.size()) {
        const std::size_t start = pos;
        unicode_text::next_code_point(str->text, pos);
        add(str->text.substr(start, pos - start));
      }
    } else if (std::holds_alternative<velmora::Space>(element) ||
               std::holds_alternative<velmora::SoftBreak>(element)) {
      add(" ");
    } else if (std::holds_alternative<velmora::LineBreak>(element)) {
      add("\n");
    } else if (const auto* emph = std::get_if<velmora::Emph>(&element)) {
      add_marked(0, emph->content);
    } else if (const auto* strong = std::get_if<velmora::Strong>(&element)) {
      add_marked(1, strong->content);
    } else if (const auto* strike = std::get_if<velmora::Strikeout>(&element)) {
      add_marked(2, strike->content);
    } else if (const auto* code = std::get_if<velmora::Code>(&element)) {
      // One unit per character, as code spans side by side read as one.
      for (const char c : code->text) add(std::string("`") + c);
    } else if (const auto* link = std::get_if<velmora::Link>(&element)) {
      add("[");
      add_bracketed(link->content);
      add("](" + link->target->url + ")");
    } else if (const auto* image = std::get_if<velmora::Image>(&element)) {
      add("![");
      add_bracketed(image->content);
      add("](" + image->target->url + ")");
    } else if (const auto* note = std::get_if<velmora::Note>(&element)) {
      add("[^");
      const std::array<int, 3> outer = std::exchange(marks_, {});
      for (const Block& block : note->content) add_block(block);
      marks_ = outer;
      add("]");
    } else {
      add("<" + std::to_string(element.index()) + ">");
    }
  }

  std::vector<Unit> units_;
  std::array<int, 3> marks_{};
  bool breaks_as_spaces_ = false;
};

// The units with their marks: "a" in emphasis inside strong is "a{1,1,0}";
// the marks of blanks are not shown (a blank or hard break at the edge of a
// mark goes out of it).
std::string shown(const std::vector<Unit>& units) {
  std::string text;
  for (const Unit& unit : units) {
    text += unit.text;
    if (unit.marks == std::array<int, 3>{} || is_blank_unit(unit)) continue;
    text += "{" + std::to_string(unit.marks[0]) + "," + std::to_string(unit.marks[1]) + "," +
            std::to_string(unit.marks[2]) + "}";
  }
  return text;
}

std::string text_of(const std::vector<Unit>& units) {
  std::string text;
  for (const Unit& unit : units) text += unit.text;
  return text;
}

// What a trip did to a document: its text changed, or marks were lost (on
// visible text, or only on spaces at the edge of a mark, which a delimiter
// beside a blank cannot hold), or a mark appeared that was not there.
struct Trip {
  bool text_changed = false;
  bool mark_lost = false;        // on visible text
  bool space_mark_lost = false;  // on spaces only
  bool mark_gained = false;
};

Trip compare(const std::vector<Unit>& written, const std::vector<Unit>& read) {
  Trip trip;
  if (text_of(written) != text_of(read) || written.size() != read.size()) {
    trip.text_changed = true;
    return trip;
  }
  for (std::size_t i = 0; i < written.size(); ++i) {
    for (int kind = 0; kind < 3; ++kind) {
      if (read[i].marks[kind] < written[i].marks[kind]) {
        (is_blank_unit(written[i]) ? trip.space_mark_lost : trip.mark_lost) = true;
      }
      if (read[i].marks[kind] > written[i].marks[kind]) trip.mark_gained = true;
    }
  }
  return trip;
}

// The inline contexts a tree is written in.
const std::vector<std::pair<std::string, std::function<Blocks(Inlines)>>>& contexts() {
  static const std::vector<std::pair<std::string, std::function<Blocks(Inlines)>>> all = {
      {"paragraph", [](Inlines x) { return Blocks{para(std::move(x))}; }},
      {"heading", [](Inlines x) { return Blocks{header(2, std::move(x))}; }},
      {"list item", [](Inlines x) { return Blocks{bullets({{para(std::move(x))}})}; }},
      {"table cell",
       [](Inlines x) {
         return Blocks{velmora::Table{
             {}, {velmora::Alignment::AlignDefault}, {}, {cell("h")}, {{{plain(std::move(x))}}}}};
       }},
      {"link text",
       [](Inlines x) {
         return Blocks{para({str("a "), hyperlink(std::move(x), "u"), str(" b")})};
       }},
      {"image description",
       [](Inlines x) {
         return Blocks{para({str("a "), image(std::move(x), "p.png"), str(" b")})};
       }},
      {"note",
       [](Inlines x) {
         return Blocks{para({str("n"), note({para(std::move(x))})})};
       }},
  };
  return all;
}

struct Tally {
  std::size_t trees = 0;
  std::size_t text_changed = 0;
  std::size_t mark_lost = 0;
  std::size_t space_mark_lost = 0;
  std::size_t mark_gained = 0;
  std::size_t unsettled = 0;  // written otherwise after a second trip
  std::string first_text_changes;
  std::string first_mark_losses;
  std::string first_unsettled;

  void add(const Blocks& blocks) {
    ++trees;
    const std::string once =
        pipeline::format_document(velmora::Pandoc{{}, blocks, {1, 20}}, FormatOptions{});
    const velmora::Pandoc back = pipeline::parse_markdown(once, {});
    const Trip trip = compare(Units().of(blocks), Units().of(back.blocks));
    if (trip.text_changed && ++text_changed <= 5) {
      first_text_changes += mirvel::test::show(blocks) + "\n" + once +
                            "wrote: " + text_of(Units().of(blocks)) +
                            "\nread:  " + text_of(Units().of(back.blocks)) + "\n\n";
    }
    if (trip.mark_lost && ++mark_lost <= 20) {
      first_mark_losses += mirvel::test::show(blocks) + " is written " + once;
    }
    space_mark_lost += !trip.mark_lost && trip.space_mark_lost ? 1 : 0;
    mark_gained += trip.mark_gained ? 1 : 0;
    const std::string twice = pipeline::format_document(back, FormatOptions{});
    if (twice != once && ++unsettled <= 5) {
      first_unsettled += mirvel::test::show(blocks) + " is written " + once + "then " + twice;
    }
  }
  void report(const std::string& what) const {
    std::cout << what << ": " << trees << " trees, " << text_changed << " with other text, "
              << mark_lost << " lost a mark on text, " << space_mark_lost << " only on spaces, "
              << mark_gained << " gained one, " << unsettled
              << " written otherwise after a second trip\n";
  }
};

using Wrap = Inline (*)(Inlines);
const std::array<Wrap, 3> MARKS = {[](Inlines x) { return emph(std::move(x)); },
                                   [](Inlines x) { return strong(std::move(x)); },
                                   [](Inlines x) { return strike(std::move(x)); }};

std::vector<Inline> leaves() {
  return {str("ab"), str("."), space()};
}

// Every list of one to `most` elements drawn from `items`.
void each_sequence(const std::vector<Inline>& items, std::size_t most,
                   const std::function<void(const Inlines&)>& on_list) {
  Inlines list;
  std::function<void()> extend = [&] {
    if (!list.empty()) on_list(list);
    if (list.size() == most) return;
    for (const Inline& item : items) {
      list.push_back(item);
      extend();
      list.pop_back();
    }
  };
  extend();
}

// Every tree of the walk: (a) every list of one to three elements, each a
// leaf or a mark around one or two leaves; (b) every mark around a mark
// around one or two leaves, with or without a leaf inside on either side and
// outside on either side.
void each_tree(const std::function<void(const Inlines&)>& on_tree) {
  std::vector<Inline> short_lists_marked = leaves();
  std::vector<Inlines> short_lists;
  each_sequence(leaves(), 2, [&](const Inlines& list) { short_lists.push_back(list); });
  for (const Wrap mark : MARKS) {
    for (const Inlines& list : short_lists) short_lists_marked.push_back(mark(list));
  }
  each_sequence(short_lists_marked, 3, on_tree);

  std::vector<std::optional<Inline>> beside = {std::nullopt};
  for (const Inline& leaf : leaves()) beside.emplace_back(leaf);
  for (const Wrap outer : MARKS) {
    for (const Wrap inner : MARKS) {
      for (const Inlines& list : short_lists) {
        for (const auto& in_before : beside) {
          for (const auto& in_after : beside) {
            Inlines content;
            if (in_before) content.push_back(*in_before);
            content.push_back(inner(list));
            if (in_after) content.push_back(*in_after);
            const Inline nested = outer(content);
            for (const auto& out_before : beside) {
              for (const auto& out_after : beside) {
                Inlines tree;
                if (out_before) tree.push_back(*out_before);
                tree.push_back(nested);
                if (out_after) tree.push_back(*out_after);
                on_tree(tree);
              }
            }
          }
        }
      }
    }
  }
}

// Deeper and longer trees drawn from a fixed seed, with code spans, links,
// other scripts and brackets among them.
class RandomTrees {
 public:
  explicit RandomTrees(std::uint32_t seed) : state_(seed) {}

  // A list for a context that is no link text already when `links`.
  Inlines list(int depth, bool links) {
    in_link_ = !links;
    return list(depth);
  }
  Inlines list(int depth) {
    Inlines inlines;
    const std::uint32_t count = 1 + next(depth < 3 ? 5 : 2);
    for (std::uint32_t i = 0; i < count; ++i) inlines.push_back(element(depth));
    return inlines;
  }
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  Inline element(int depth) {
    static const std::vector<std::string> texts = {
        "ab", ".", "(", ")", "请", "。", "x!", "a_b", "1",      "*",     "_",       "~",
        "[",  "]", "`", "<", "|",  "\\", "$",  "](",  "&nbsp;", "[ ] z", "![x](y)", "(_a_)"};
    switch (depth < 4 ? next(9) : next(4)) {
      case 0:
      case 1:
      case 2:
        return str(texts[next(static_cast<std::uint32_t>(texts.size()))]);
      case 3:
        return space();
      case 4:
        return emph(list(depth + 1));
      case 5:
        return strong(list(depth + 1));
      case 6:
        return strike(list(depth + 1));
      case 7:
        return code("c");
      default:
        if (in_link_) return emph(list(depth + 1));
        in_link_ = true;
        Inline link = hyperlink(list(depth + 1), "u");
        in_link_ = false;
        return link;
    }
  }
  std::uint32_t state_;
  bool in_link_ = false;
};

// The marks lost (as measured), where no delimiter can pair. A delimiter
// between a letter and punctuation neither opens after the letter nor closes
// before it ("ab" then an emphasised "."; strong "ab." then "ab"), and an
// underscore inside a word neither opens nor closes, so a mark that starts
// or ends there has no form; the parser looks past the tildes of
// strike-through to the character beyond, so a mark beside strike-through
// meets that character; emphasis of one kind that ends where another of that
// kind ends inside a word ("ab" + emphasis of "ab" and emphasised "ab") has
// no pair of runs that reads so, nor has strike-through inside
// strike-through at the same place ("~~~~" is no delimiter). Marks on
// spaces alone are lost where the spaces stood at the edge of a mark: they
// move out of it, as a delimiter beside a blank does not pair.
constexpr std::size_t WALK_MARKS_LOST = 17580;
constexpr std::size_t WALK_SPACE_MARKS_LOST = 30759;
constexpr std::size_t SAMPLE_MARKS_LOST = 3149;
constexpr std::size_t SAMPLE_SPACE_MARKS_LOST = 1092;
// Trees written otherwise after a second trip (as measured), the same text
// written another way: a blank at the edge of emphasis that is then left out
// stays a character reference ("ab&#32;"), which the next trip writes as the
// blank itself.
constexpr std::size_t WALK_UNSETTLED = 494;
constexpr std::size_t SAMPLE_UNSETTLED = 773;

TEST(FormatterInlineTrips, EveryInlineTreeReadsBackWithItsText) {
  Tally walk;
  each_tree([&](const Inlines& tree) { walk.add({para(tree)}); });
  walk.report("walk");
  EXPECT_EQ(walk.text_changed, 0u) << walk.first_text_changes;
  EXPECT_EQ(walk.mark_gained, 0u);
  EXPECT_LE(walk.mark_lost, WALK_MARKS_LOST) << walk.first_mark_losses;
  EXPECT_LE(walk.space_mark_lost, WALK_SPACE_MARKS_LOST);
  EXPECT_LE(walk.unsettled, WALK_UNSETTLED) << walk.first_unsettled;

  Tally sample;
  RandomTrees random(56);
  for (int k = 0; k < 7000; ++k) {
    const auto& [name, place] = contexts()[random.next(contexts().size())];
    const bool in_brackets = name == "link text" || name == "image description";
    sample.add(place(random.list(0, !in_brackets)));
  }
  sample.report("sample");
  EXPECT_EQ(sample.text_changed, 0u) << sample.first_text_changes;
  EXPECT_EQ(sample.mark_gained, 0u);
  EXPECT_LE(sample.mark_lost, SAMPLE_MARKS_LOST) << sample.first_mark_losses;
  EXPECT_LE(sample.space_mark_lost, SAMPLE_SPACE_MARKS_LOST);
  EXPECT_LE(sample.unsettled, SAMPLE_UNSETTLED) << sample.first_unsettled;
}

struct NamedCase {
  std::string name;
  Blocks blocks;
  std::string expected;  // the Markdown written
  bool keeps_marks = true;
};

// Each case is written as expected, reads back with all its text and marks,
// and is written the same again.
void check_named(const std::vector<NamedCase>& cases) {
  for (const NamedCase& c : cases) {
    const std::string once =
        pipeline::format_document(velmora::Pandoc{{}, c.blocks, {1, 20}}, FormatOptions{});
    EXPECT_EQ(once, c.expected) << "case: " << c.name;
    const velmora::Pandoc back = pipeline::parse_markdown(once, {});
    const std::vector<Unit> read = Units().of(back.blocks);
    const std::vector<Unit> written = Units().of(c.blocks);
    EXPECT_EQ(c.keeps_marks ? shown(read) : text_of(read),
              c.keeps_marks ? shown(written) : text_of(written))
        << "case: " << c.name;
    EXPECT_EQ(pipeline::format_document(back, FormatOptions{}), once) << "case: " << c.name;
  }
}

// Mend: each of these once came back with other text or without its marks.
TEST(FormatterInlineTrips, NamedCasesKeepTheirTextAndMarks) {
  check_named({
      // A Word file's runs "j", italic "um", bold italic "ped": one word.
      {"word runs",
       {para({str("j"), emph({str("um")}), emph({strong({str("ped")})}), str(" over")})},
       "j*um**ped*** over\n"},
      {"word runs joined",
       {para({str("j"), emph({str("um"), strong({str("ped")})})})},
       "j*um**ped***\n"},
      {"strong link in Chinese text",
       {para({str("请"), hyperlink({strong({str("贡献你的一份力量")})}, "u"), str("。")})},
       "请[**贡献你的一份力量**](u)。\n"},
      // A delimiter between a letter and punctuation does not open.
      {"emphasised period after a word", {para({str("ab"), emph({str(".")})})}, "ab.\n", false},
      {"emphasis inside emphasis",
       {para({emph({str("("), emph({str("foo")}), str(")")})})},
       "*(*foo*)*\n"},
      {"emphasis alone inside emphasis", {para({emph({emph({str("a")})})})}, "*_a_*\n"},
      {"strong inside emphasis in a word",
       {para({str("foo"), emph({strong({str("bar")})}), str("baz")})},
       "foo***bar***baz\n"},
      {"strong inside strong",
       {para(
           {strong({str("foo,"), space(), strong({str("bar")}), str(","), space(), str("baz")})})},
       "**foo, **bar**, baz**\n"},
      {"line break at the start of a paragraph", {para({line_break(), str("a")})}, "a\n"},
      {"line break at the end of a paragraph", {para({str("a"), line_break()})}, "a\n"},
      {"line break at the start of emphasis",
       {para({str("a"), emph({line_break(), str("b")})})},
       "a  \n*b*\n"},
      {"line break at the end of emphasis",
       {para({emph({str("a"), line_break()}), str("b")})},
       "*a*  \nb\n"},
      {"emphasis of a hard break alone",
       {para({str("a"), emph({str(""), line_break()}), str("b")})},
       "a  \nb\n"},
      {"line break at the end of emphasis ending a paragraph",
       {para({str("a"), space(), emph({str("b"), line_break()})})},
       "a *b*\n"},
  });
}

// Mend: Markdown as CommonMark writes nested emphasis comes back from
// "reformat" with the same text and marks, one word staying one word.
TEST(FormatterInlineTrips, ReformatKeepsNestedEmphasis) {
  for (const std::string markdown :
       {"foo***bar***baz", "*(**foo**)*", "*(*foo*)*", "__foo, __bar__, baz__"}) {
    const std::string once = pipeline::reformat(markdown, {}, FormatOptions{});
    EXPECT_EQ(shown(Units().of(pipeline::parse_markdown(once, {}).blocks)),
              shown(Units().of(pipeline::parse_markdown(markdown, {}).blocks)))
        << markdown << " -> " << once;
    if (std::string_view(markdown).find(' ') == std::string_view::npos) {
      EXPECT_EQ(once.find(' '), std::string::npos) << markdown << " -> " << once;
    }
  }
}

}  // namespace
}  // namespace mirvel::formatter
