// The joined form of words, which the DOCX reader keeps for the Markdown
// formatter: its shape, normalised whole or piece by piece, and the
// formatter writing it exactly as it writes the split form of the same text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ast_build.hpp"
#include "ast_show.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/inline_text.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/reader/inlines.hpp"

namespace {

using namespace ast_build;
using mirvel::inline_text::Words;
using mirvel::test::show;

using mirvel::inline_text::normalize_inlines;
constexpr std::size_t FIRST = mirvel::reader::PARAGRAPH_FIRST_JOINABLE;

// A paragraph's own inlines normalised as the reader normalises them: split,
// or (for any joined form) joined with their edges, the first word apart.
Inlines normalized(Inlines inlines, Words words) {
  if (words == Words::Split) return normalize_inlines(std::move(inlines));
  return normalize_inlines(std::move(inlines), Words::JoinedWithEdges, FIRST);
}

// The content of a formatted run or a link normalised as the reader
// normalises it: split, or joined.
Inlines inner(Inlines inlines, Words words) {
  return normalize_inlines(std::move(inlines), words == Words::Split ? words : Words::Joined);
}

// What the joined form should be: the split form with every Space between
// two Strs joined into them; with `edges`, then every other Space joined
// into the Str before it, else into the Str after it. Nothing is joined
// into the inlines before `first_joinable`.
Inlines spaces_joined(Inlines split, std::size_t first_joinable, bool edges) {
  Inlines out;
  for (Inline& element : split) {
    const bool word = std::holds_alternative<velmora::Str>(element);
    if (word && out.size() >= first_joinable + 2 &&
        std::holds_alternative<velmora::Space>(out.back())) {
      if (auto* before = std::get_if<velmora::Str>(&out[out.size() - 2])) {
        out.pop_back();
        before->text += ' ' + std::get<velmora::Str>(element).text;
        continue;
      }
    }
    out.push_back(std::move(element));
  }
  if (!edges) return out;
  Inlines joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (std::holds_alternative<velmora::Space>(out[i]) && joined.size() >= first_joinable) {
      auto* before =
          joined.size() > first_joinable ? std::get_if<velmora::Str>(&joined.back()) : nullptr;
      if (before != nullptr) {
        before->text += ' ';
        continue;
      }
      if (auto* after = i + 1 < out.size() ? std::get_if<velmora::Str>(&out[i + 1]) : nullptr) {
        after->text.insert(0, 1, ' ');
        continue;
      }
    }
    joined.push_back(std::move(out[i]));
  }
  return joined;
}

// Texts whose white space or Markdown syntax the formatter treats with care.
const std::vector<std::string> TEXTS = {
    "plain words here",
    "",
    " ",
    " leading space",
    "trailing space ",
    "  many   spaces  between  ",
    "tab\tseparated\twords\t",
    "line\nfeed and\r\nreturn",
    "non\u00A0breaking\u00A0spaces and\u2003em\u3000ideographic",
    "# not a heading # and ## more",
    "1. not a list 2) nor 3. this",
    "- dash + plus * star",
    "+",
    "-",
    "= = and ===",
    "_under_ score _ and intra_word_underscore snake_case_",
    "a*b*c and * alone and ** two",
    "> not a quote > again",
    "| pipe | cell |",
    "[bracket] [^1] [ ^2] [^",
    "`tick` `` and ```fence and ~~~ tilde",
    "$5 and $6 and $ alone $$ two",
    "back\\slash \\ alone \\* and \\",
    "<tag> a < b and <http://example.com>",
    "&amp; & x &#123; &name; &",
    "\u2610 a box \u2612 and \u2610",
    "x [^note]: y",
    "long line of many words that the wrapping option breaks somewhere 1. here and # "
    "there - + = and ``` fence <tag> [^x]: and more words to pass the width once more",
};

// The blocks a text makes in one place of a document, the text normalised
// in the form given, as the reader normalises each run's and each
// paragraph's inlines.
struct Place {
  std::string name;
  std::function<Blocks(const std::string&, Words)> blocks;
};

const std::vector<Place> PLACES = {
    {"paragraph",
     [](const std::string& t, Words w) { return Blocks{para(normalized({str(t)}, w))}; }},
    {"two runs",
     [](const std::string& t, Words w) {
       return Blocks{para(normalized({str(t), str(t), str("x" + t)}, w))};
     }},
    {"bold between words",
     [](const std::string& t, Words w) {
       return Blocks{
           para(normalized({str("a " + t), strong(inner({str(t)}, w)), str(t + " b")}, w))};
     }},
    {"italic touching words",
     [](const std::string& t, Words w) {
       return Blocks{para(normalized({str("x"), emph(inner({str(t)}, w)), str("y")}, w))};
     }},
    {"formats in turn",
     [](const std::string& t, Words w) {
       return Blocks{para(normalized({strong(inner({str(t)}, w)), str(t), emph(inner({str(t)}, w)),
                                      strong(inner({str(t)}, w)), strike(inner({str(t)}, w))},
                                     w))};
     }},
    {"link",
     [](const std::string& t, Words w) {
       return Blocks{
           para(normalized({str(t), hyperlink(inner({str(t)}, w), "http://example.com"), str(t),
                            hyperlink(inner({str("http://example.com")}, w), "http://example.com")},
                           w))};
     }},
    {"formula and code",
     [](const std::string& t, Words w) {
       return Blocks{
           para(normalized({str(t), math("x^2"), str(t), code("c d"), str(t), math("y")}, w))};
     }},
    {"note",
     [](const std::string& t, Words w) {
       return Blocks{para(normalized({str(t), note({para(normalized({str(t)}, w))}), str(t)}, w))};
     }},
    {"line breaks",
     [](const std::string& t, Words w) {
       return Blocks{para(normalized(
           {str(t), line_break(), str(t), line_break(), line_break(), str(" " + t), line_break()},
           w))};
     }},
    {"task items",
     [](const std::string& t, Words w) {
       return Blocks{bullets({{para(normalized({str("\u2610 " + t)}, w))},
                              {para(normalized({str("\u2612"), str(" " + t + " end")}, w))},
                              {para(normalized({str(t)}, w)), para(normalized({str(t)}, w))}})};
     }},
    {"heading",
     [](const std::string& t, Words w) { return Blocks{header(2, normalized({str(t)}, w))}; }},
    {"quote",
     [](const std::string& t, Words w) {
       return Blocks{quote({para(normalized({str(t)}, w)), para(normalized({str(t)}, w))})};
     }},
    {"table",
     [](const std::string& t, Words w) {
       return Blocks{table({{plain(normalized({str(t)}, w))}},
                           {{{plain(normalized({str(t + " | " + t)}, w))}}})};
     }},
};

std::string formatted(Blocks blocks, mirvel::FormatOptions options) {
  return mirvel::pipeline::format_document(velmora::Pandoc{{}, std::move(blocks), {1, 20}},
                                           options);
}

TEST(JoinedWords, AreTheSplitWordsWithTheSpacesBetweenThemJoined) {
  for (const std::string& text : TEXTS) {
    const std::vector<Inlines> inputs = {
        {str(text)},
        {str(text), str(text)},
        {str("a"), str(" " + text), math("x"), str(text + " "), str(text)},
        {strong({str("b")}), str(text), note({}), str(text)},
    };
    for (const Inlines& input : inputs) {
      EXPECT_EQ(show(normalized(input, Words::Joined)),
                show(spaces_joined(normalized(input, Words::Split), FIRST, true)))
          << "paragraph: " << show(input);
      EXPECT_EQ(show(inner(input, Words::Joined)),
                show(spaces_joined(normalized(input, Words::Split), 0, false)))
          << "run: " << show(input);
    }
  }
}

// As a long paragraph is read: the list so far is held as the inlines
// settled and its last two, to which the rest is appended.
TEST(JoinedWords, NormalisedPieceByPieceAreWhatTheWholeGives) {
  for (const std::string& text : TEXTS) {
    const Inlines input = {str(text), str(" one two "), str(text), math("x"),
                           str(text), str("three"),     str(text), str(" ")};
    const std::string whole = show(normalized(input, Words::Joined));
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      Inlines head = normalized(Inlines(input.begin(), input.begin() + cut), Words::Joined);
      const std::size_t settled = head.size() > 2 ? head.size() - 2 : 0;
      Inlines last(head.begin() + static_cast<std::ptrdiff_t>(settled), head.end());
      head.resize(settled);
      mirvel::inline_text::append_normalized(last, Inlines(input.begin() + cut, input.end()),
                                             Words::JoinedWithEdges,
                                             settled < FIRST ? FIRST - settled : 0);
      head.insert(head.end(), last.begin(), last.end());
      EXPECT_EQ(show(head), whole) << "text: \"" << text << "\" cut at " << cut;
    }
  }
}

TEST(JoinedWords, AreFormattedAsTheSplitWords) {
  const std::vector<std::pair<std::string, mirvel::FormatOptions>> options = {
      {"plain", {}},
      {"wrapped", {.wrap = true}},
      {"tight and narrow", {.tight_lists = true, .narrow_indents = true}},
  };
  for (const Place& place : PLACES) {
    for (const std::string& text : TEXTS) {
      for (const auto& [option_name, option] : options) {
        const std::string split = formatted(place.blocks(text, Words::Split), option);
        EXPECT_EQ(formatted(place.blocks(text, Words::Joined), option), split)
            << place.name << ", " << option_name << ", text \"" << text << "\"";
      }
    }
  }
}

}  // namespace
