// The block structure of a text is parsed a chunk of whole lines at a time,
// and each top-level block converted as soon as no later line can change it:
// the blocks are those of a parse of the whole text at once, wherever the
// chunks end, and the parse trees held stay as large as the blocks still
// open, however long the text.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ast_show.hpp"
#include "line_texts.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/parser/gfm.hpp"
#include "shared_corpus.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::show;
using velmora::Block;
using velmora::Blocks;

std::string whole_parse(const std::string& markdown, const mirvel::ParseOptions& options) {
  Blocks blocks;
  mirvel::parser::parse_each_whole(markdown, options,
                                   [&blocks](Block block) { blocks.push_back(std::move(block)); });
  return show(blocks);
}

std::string streamed_parse(const std::string& markdown, const mirvel::ParseOptions& options,
                           mirvel::parser::PieceSizes sizes) {
  Blocks blocks;
  mirvel::parser::parse_each_with_pieces(
      markdown, options, [&blocks](Block block) { blocks.push_back(std::move(block)); }, {}, sizes);
  return show(blocks);
}

// A text that may hold definitions is read twice, the first time for them,
// or, if short, whole at once: both roads for every text.
constexpr std::size_t READ_WHOLE[] = {0, mirvel::parser::PieceSizes{}.read_whole};

// Chunks of every size from one line each to the whole text: each line end
// of the text ends a chunk in some of them.
void expect_whole_parse_at_every_chunk_size(const std::string& name, const std::string& markdown,
                                            const mirvel::ParseOptions& options,
                                            mirvel::parser::PieceSizes sizes = {}) {
  const std::string whole = whole_parse(markdown, options);
  for (const std::size_t read_whole : READ_WHOLE) {
    for (std::size_t chunk = 1; chunk <= markdown.size() + 1; ++chunk) {
      sizes.chunk = chunk;
      sizes.read_whole = read_whole;
      const std::string streamed = streamed_parse(markdown, options, sizes);
      if (streamed != whole) {
        ADD_FAILURE() << name << ", chunks of " << chunk << " bytes, read whole up to "
                      << read_whole << ":\n"
                      << markdown << "\nstreamed: " << streamed << "\nwhole:    " << whole;
        return;
      }
    }
  }
}

// Constructs whose blocks depend on later lines, or on text anywhere in the
// document, each placed across the ends of chunks.
TEST(ParserStream, GivesTheBlocksOfAWholeParseWhereverTheChunksEnd) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no line end at the end", "para\nmore"},
      {"reference defined after its use", "[a] and [b][c]\n\n[a]: /u \"t\"\n[c]: /v\n"},
      {"reference defined before its use", "[a]: /u\n\ntext [a]\n"},
      {"definition spanning lines", "[a]\n\n[a]:\n/url\n\"title\nspanning\"\n\n[b]:\n  /b\n'c'\n"},
      {"definition whose title is no title", "[a]: /u\n\"title\" junk\n\n[a]\n"},
      {"definition and a setext underline", "[foo]: /url\n===\n[foo]\n"},
      {"definition taking a paragraph's first lines", "[a]: /u\n[b]: /v\nrest [a] [b]\n"},
      {"lazy continuation lines", "> quote\nlazy line\n\n- item\nlazy\n\n> > deep\nlazy\n"},
      {"fenced code with blank lines", "```\na\n\n\nb\n```\nafter\n\n~~~ info\n\n~~~\n"},
      {"unclosed fence", "text\n\n```\ncode\n\n[^x]: not a definition\n"},
      {"html blocks with blank lines",
       "<div>\na\n\nb\n</div>\n\n<pre>\nc\n\nd\n</pre>\n<!--\n\ne\n-->\nf\n"},
      {"list with blank lines", "- a\n\n- b\n\n\n- c\n\n  more\n1. x\n\n2. y\n\n   z\n"},
      {"indented code with blank lines", "    a\n\n\n    b\n\nc\n"},
      {"setext headings", "Title\n===\n\npara\nmore\n---\n\nnot\n- - -\n"},
      {"tables", "| a | b |\n|---|:-:|\n| 1 | 2 |\n3\n\ntext\n|x|\n|-|\n| y |\n\nz\n"},
      {"table under paragraph lines", "para\n| a |\n|---|\n| b |\n"},
      {"definitions above a table's header", "[a]: /u\n[b]:\n/v\n'b'\n| x |\n|---|\n\n[a] [b]\n"},
      {"definitions and text above a table's header", "[a]: /u\ntext [a]\n| x |\n|---|\n"},
      {"a title opened above a table's header", "[a]: /u\n\"t\n| x |\n|---|\n\n[a]\n"},
      {"a title over a definition's line", "[a]: /u\n\"x\n[b]: /v\"\n[c]: /w\n\n[a] [b] [c]\n"},
      {"a title over a definition's line above a table",
       "[a]: /u \"x\n[b]: /v\"\n[c]: /w\n|x|\n|-|\n\n[a] [b] [c]\n"},
      {"definitions above a table in a quote",
       "> [a]: /u\n> [b]: /v\n> | x |\n> |---|\n\n[a] [b]\n"},
      {"footnote defined after its use and before", "a[^1]\n\n[^1]: after\n\n[^2]: b\n\nc[^2]\n"},
      {"footnote of several blocks", "x[^1] y[^2]\n\n[^1]: one\n\n    two\n\n[^2]: three\n"},
      {"footnote chain", "x[^1]\n\n[^1]: a[^2]\n\n[^2]: b[^1]\n"},
      {"footnote defined twice", "a[^x]\n\n[^x]: one\n\n[^x]: two\n"},
      {"footnote defined again before its use",
       "[^x]: one\n\n[^X]: two\n\na[^x] b[^y]\n\n[^y]: y\n"},
      {"footnote defined again, referring on", "a[^x]\n\n[^x]: one\n\n[^x]: two[^z]\n\n[^z]: z\n"},
      {"footnote defined again and never used", "[^x]: one\n\n[^x]: two\n\npara\n"},
      {"footnote defined inside another", "a[^o] b[^i]\n\n[^o]: outer\n\n    [^i]: inner\n"},
      {"footnote defined in a list", "a[^l]\n\n- item\n\n  [^l]: in the list\n"},
      {"footnotes parsed again from their lines",
       "a[^t] b[^c] c[^f] d[^z]\n\n[^t]: Tasks:\n\n    - [x] ticked\n    - [ ] not\n\n\n    - "
       "loose\n\n"
       "[^c]: \\(x\\) and [r]\nlazy line\n\n    [r]: /r\n\n[^f]: A table:\n\n    | a |\n    |---|\n"
       "    | b |\n\n    ```\n    open fence\n\n[^z]: last, no line end"},
      {"task items", "- [ ] a\n- [x] b [x](u)\n\n1. [X] c\n   - [ ] d\n"},
      {"tex delimiters", "\\(a\\) and\n\\[\nb\n\\]\n\n| \\(c\\) |\n|---|\n"},
      {"front matter", "---\ntitle: $x$\n---\n\n# H\n\nbody[^1]\n\n[^1]: n\n"},
      {"line ends CRLF", "a\r\n\r\n[r]\r\n\r\n[r]: /u\r\n- x\r\n\r\n- [x] y\r\n```\r\nc\r\n"},
      {"line ends CR", "a\rb\r\r- [x] c\r\r[r]\r\r[r]: /v\r"},
      {"notes on lines ended by CR and CRLF",
       "a[^n] b[^m]\r\r[^n]: note\r    more\r\r[^m]: other\r\n    and\r\n"},
      {"inline notes and math", "a ^[b\nc] $x\ny$ $$z$$\n\nd\n"},
  };
  for (const auto& [name, markdown] : cases) {
    for (bool preserve_html : {false, true}) {
      expect_whole_parse_at_every_chunk_size(name, markdown, {.preserve_html = preserve_html});
    }
    // Every paragraph in pieces too.
    expect_whole_parse_at_every_chunk_size(name, markdown, {.preserve_html = true},
                                           {.long_paragraph = 8, .piece = 4});
  }
}

// Texts of a few lines drawn from the shapes of link reference definitions
// and of what may follow them in their paragraph (labels, destinations and
// titles on lines of their own, titles never closed or closing later, text,
// a table's header, a heading's underline, definitions in quotes and
// items): the definitions a paragraph's lines are taken as they come, and
// those above a table's header, are the ones a whole parse takes, wherever
// the chunks end. Every text of three lines, and a sample of longer ones.
TEST(ParserStream, LinkDefinitionsOfAnyShapeAreThoseOfAWholeParse) {
  const std::vector<std::string> lines = {"[a]: /u",       "[b]:",         "/v",        "\"t\"",
                                          "\"open",        "close\"",      "'x' junk",  "(p)",
                                          "[A]: /w \"t\"", "text [a] [b]", "| x |",     "|---|",
                                          "===",           "> [c]: /c",    "  [d]: /d", "",
                                          "[a] y\"",       "[^n]: note",   "- [e]: /e"};
  std::size_t texts = 0;
  const auto check = [&texts](const std::string& markdown) {
    ++texts;
    const std::string whole = whole_parse(markdown, {});
    for (const std::size_t read_whole : READ_WHOLE) {
      for (const std::size_t chunk : {1, 3, 16}) {
        ASSERT_EQ(streamed_parse(markdown, {}, {.chunk = chunk, .read_whole = read_whole}), whole)
            << "chunks of " << chunk << ", read whole up to " << read_whole << ":\n"
            << markdown;
      }
    }
  };
  mirvel::test::for_each_text_of_lines(lines, check);
  if (HasFatalFailure()) return;
  EXPECT_GT(texts, 9000u);
}

// Texts of a few lines drawn from the shapes of footnote definitions and of
// what their blocks may be (paragraphs, lazy lines, items, quotes, tables,
// code, fences, references to notes, definitions inside blocks, which send
// the text down the whole road): the notes are those of a whole parse,
// wherever the chunks end, on both first-reading roads, with every
// definition copied whole and with every one copied a block at a time.
TEST(ParserStream, NotesOfAnyShapeAreThoseOfAWholeParse) {
  const std::vector<std::string> lines = {
      "[^a]: note a",  "[^b]:",       "    more of it",  "    - item", "lazy line", "",
      "text[^a] [^b]", "    > quote", "    | x |",       "    |---|",  "    ```",   "        code",
      "  [^c]: c[^a]", "> [^d]: d",   "- [ ] task [^c]", "[^A]: again"};
  std::size_t texts = 0;
  const auto check = [&texts](const std::string& markdown) {
    ++texts;
    const std::string whole = whole_parse(markdown, {});
    for (const std::size_t read_whole : READ_WHOLE) {
      for (const std::size_t long_paragraph :
           {std::size_t{0}, mirvel::parser::PieceSizes{}.long_paragraph}) {
        for (const std::size_t chunk : {1, 7}) {
          const mirvel::parser::PieceSizes sizes{.long_paragraph = long_paragraph,
                                                 .piece = 4,
                                                 .chunk = chunk,
                                                 .read_whole = read_whole};
          ASSERT_EQ(streamed_parse(markdown, {}, sizes), whole)
              << "chunks of " << chunk << ", read whole up to " << read_whole
              << ", long paragraphs from " << long_paragraph << ":\n"
              << markdown;
        }
      }
    }
  };
  mirvel::test::for_each_text_of_lines(lines, check);
  if (HasFatalFailure()) return;
  EXPECT_GT(texts, 7000u);
}

// The examples of the CommonMark corpus, one by one and all in one text.
std::vector<std::string> commonmark_examples(const fs::path& corpus) {
  constexpr std::string_view FENCE = "````````````````````````````````";
  std::vector<std::string> examples;
  std::ifstream in(corpus / "spec.txt");
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside && line.starts_with(FENCE) && line.ends_with(" example")) {
      inside = true;
      examples.emplace_back();
    } else if (inside && line == ".") {
      inside = false;
    } else if (inside) {
      for (std::size_t at; (at = line.find("→")) != std::string::npos;) {
        line.replace(at, std::string_view("→").size(), "\t");
      }
      examples.back() += line + "\n";
    }
  }
  return examples;
}

TEST(ParserStream, GivesTheBlocksOfAWholeParseForTheCommonMarkExamples) {
  const auto corpus = mirvel::test::shared_corpus("commonmark");
  if (!corpus || !fs::exists(*corpus / "spec.txt")) GTEST_SKIP() << "no CommonMark examples";
  const std::vector<std::string> examples = commonmark_examples(*corpus);
  ASSERT_GT(examples.size(), 600u);
  std::string all;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    expect_whole_parse_at_every_chunk_size("example " + std::to_string(i + 1), examples[i],
                                           {.preserve_html = true});
    all += examples[i] + "\n";
  }
  const std::string whole = whole_parse(all, {.preserve_html = true});
  for (const std::size_t read_whole : READ_WHOLE) {
    for (const std::size_t chunk : {1, 7, 100, 4096}) {
      EXPECT_EQ(
          streamed_parse(all, {.preserve_html = true}, {.chunk = chunk, .read_whole = read_whole}),
          whole)
          << "all examples, chunks of " << chunk << " bytes, read whole up to " << read_whole;
    }
  }
}

TEST(ParserStream, GivesTheBlocksOfAWholeParseForRealDocuments) {
  const auto corpus = mirvel::test::shared_corpus("markdown");
  if (!corpus) GTEST_SKIP() << "the shared corpus is absent";
  std::size_t documents = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    ++documents;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string markdown{std::istreambuf_iterator<char>(in), {}};
    const std::string whole = whole_parse(markdown, {.preserve_html = true});
    for (const std::size_t read_whole : READ_WHOLE) {
      for (const std::size_t chunk : {1, 100, 4096, 1 << 16}) {
        EXPECT_EQ(streamed_parse(markdown, {.preserve_html = true},
                                 {.chunk = chunk, .read_whole = read_whole}),
                  whole)
            << fs::relative(entry.path(), *corpus) << ", chunks of " << chunk
            << " bytes, read whole up to " << read_whole;
      }
    }
  }
  EXPECT_GT(documents, 0u);
}

// The peak of parse-tree bytes held by a parse of the text, its blocks
// dropped as they come.
std::size_t parse_peak(const std::string& markdown) {
  mirvel::parser::gfm::reset_held_peak();
  mirvel::parser::parse_each(markdown, {}, [](Block) {});
  return mirvel::parser::gfm::held_bytes_peak();
}

std::string short_paragraphs(int count, const std::string& end) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "A short paragraph " + std::to_string(i) +
            " with *emphasis*, **strong** words and $x^2 + y_1$ in it.\n\n";
  }
  return text + end;
}

// The tree of a document's blocks alone takes some 4 bytes per byte of many
// short paragraphs; parsed a chunk of lines at a time, the same at twice the
// length, and a small part of the text's bytes. A link reference or a note
// defined at the end of a text this long is read in a first parse of the
// block structure, which keeps no more than the note.
TEST(ParserStream, HoldsTheBlocksStillOpenOnly) {
  for (const char* end : {"", "[r]: /u\n", "[^n]: The note.\n"}) {
    const std::string small = short_paragraphs(20000, end);
    const std::string large = short_paragraphs(40000, end);
    const std::size_t small_peak = parse_peak(small);
    const std::size_t large_peak = parse_peak(large);
    EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak << "; end " << end;
    EXPECT_LT(large_peak, large.size() / 4) << end;
  }
}

// A label defined again and again is held about once, the first definition
// the one that counts, among others defined once, whichever road the text
// takes and wherever its chunks end.
TEST(ParserStream, ALinkDefinedAgainAndAgainIsHeldOnce) {
  const auto repeated = [](int count) {
    std::string text = "[a] [b] [c0] [c1999]\n\n[a]: /first\n";
    for (int i = 0; i < count; ++i) {
      text += "[a]: /again" + std::to_string(i) + "\n[b]: /b" + std::to_string(i) + "\n";
      if (i < 2000) text += "[c" + std::to_string(i) + "]: /c\n";
      if (i % 500 == 0) text += "\nA paragraph [a] [b].\n\n";
    }
    return text + "\n[a] [b] [c0] [c1999]\n";
  };
  const std::string text = repeated(5000);
  const std::string whole = whole_parse(text, {});
  EXPECT_NE(whole.find("/first"), std::string::npos);
  EXPECT_NE(whole.find("/b0"), std::string::npos);
  EXPECT_EQ(whole.find("/again"), std::string::npos);
  for (const std::size_t read_whole : READ_WHOLE) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{97}, std::size_t{1} << 16}) {
      EXPECT_EQ(streamed_parse(text, {}, {.chunk = chunk, .read_whole = read_whole}), whole)
          << "chunks of " << chunk << ", read whole up to " << read_whole;
    }
  }
  const std::size_t small_peak = parse_peak(repeated(40000));
  const std::size_t large_peak = parse_peak(repeated(80000));
  EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak;
}

// Distinct labels each defined once, a paragraph apart or line after line: a
// text this long is read twice, and the link references of the first
// reading, the ones looked up, are the only ones held, each in one block of
// about its text and a reference: some 2 times the text. Held twice they
// took 4 times; each in the four blocks the parser makes (every buffer half
// as large again as its text), 2.9 times; line after line, the one
// paragraph they make held whole until it closed, 7 times.
TEST(ParserStream, ManyLinkDefinitionsAreHeldOnceAndCompactly) {
  for (const char* apart : {"\n\n", "\n"}) {
    const auto definitions = [apart](int count) {
      std::string text = "[label 0] [label " + std::to_string(count - 1) + "]\n\n";
      for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "[label " + n + "]: https://example.com/a/path/to/page/" + n + " \"Title " + n +
                "\"" + apart;
      }
      return text;
    };
    const std::string small = definitions(40000);
    const std::string whole = whole_parse(small, {});
    EXPECT_NE(whole.find("/page/39999"), std::string::npos);
    EXPECT_NE(whole.find("Title 39999"), std::string::npos);
    EXPECT_EQ(whole.find("Title 39998\""), std::string::npos) << "a definition read as text";
    EXPECT_EQ(streamed_parse(small, {}, {.chunk = 1 << 16, .read_whole = 0}), whole);
    const std::string large = definitions(80000);
    const std::size_t small_peak = parse_peak(small);
    const std::size_t large_peak = parse_peak(large);
    EXPECT_LT(large_peak, small_peak * 9 / 4) << "then " << small_peak;
    EXPECT_LT(large_peak, large.size() * 5 / 2) << large_peak << " bytes held";
  }
}

// Notes defined at the end of the text, each named once before: only the
// lines of each definition are kept, and a note is parsed where its
// reference copies it, then released. Their trees, kept to the end, took
// twice as much for twice as many.
TEST(ParserStream, NotesDefinedAtTheEndAreHeldAsTheirLines) {
  const auto notes = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += "A paragraph citing note[^" + std::to_string(i) + "].\n\n";
    for (int i = 0; i < count; ++i) {
      text += "[^" + std::to_string(i) + "]: The text of note " + std::to_string(i) +
              ", with *emphasis*.\n\n";
    }
    return text;
  };
  const std::string small = notes(20000);
  const std::string whole = whole_parse(small, {});
  EXPECT_NE(whole.find("The text of note 19999"), std::string::npos);
  EXPECT_EQ(streamed_parse(small, {}, {.chunk = 1 << 16, .read_whole = 0}), whole);
  const std::size_t small_peak = parse_peak(small);
  const std::size_t large_peak = parse_peak(notes(40000));
  EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak;
}

// One long note of many paragraphs, named once: the first reading keeps
// where its lines stand, releasing its blocks as they close, and its copy
// is parsed and converted a block at a time. Its tree, held whole, took
// twice as much for twice as many.
TEST(ParserStream, ALongNoteIsParsedABlockAtATime) {
  const auto note = [](int paragraphs) {
    std::string text = "Text[^long].\n\n[^long]: The first paragraph.\n\n";
    for (int i = 0; i < paragraphs; ++i) {
      text += "    Paragraph " + std::to_string(i) + " of the note, with *emphasis*.\n\n";
    }
    return text + "After the note.\n";
  };
  const std::string small = note(40000);
  const std::string whole = whole_parse(small, {});
  EXPECT_NE(whole.find("Paragraph 39999 of the note"), std::string::npos);
  for (const std::size_t read_whole : READ_WHOLE) {
    EXPECT_EQ(streamed_parse(small, {}, {.chunk = 1 << 12, .read_whole = read_whole}), whole)
        << read_whole;
  }
  const std::size_t small_peak = parse_peak(small);
  const std::size_t large_peak = parse_peak(note(80000));
  EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak;
}

// A note defined again and again, each definition after a reference, is
// held once: every definition after the first is ignored and released as
// the blocks go, and every reference gets the first one's note.
TEST(ParserStream, HoldsANoteDefinedManyTimesOnce) {
  auto repeated = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Text[^n].\n\n[^n]: The note.\n\n";
    return text;
  };
  for (const std::size_t read_whole : READ_WHOLE) {
    const mirvel::parser::PieceSizes sizes{.read_whole = read_whole};
    auto peak = [&sizes](const std::string& markdown) {
      mirvel::parser::gfm::reset_held_peak();
      std::size_t notes = 0;
      mirvel::parser::parse_each_with_pieces(
          markdown, {},
          [&notes](Block block) {
            notes += show(Blocks{block}).find("The note.") != std::string::npos;
          },
          {}, sizes);
      EXPECT_EQ(notes,
                static_cast<std::size_t>(std::count(markdown.begin(), markdown.end(), '[')) / 2);
      return mirvel::parser::gfm::held_bytes_peak();
    };
    const std::string small = repeated(20000);
    const std::string large = repeated(40000);
    const std::size_t small_peak = peak(small);
    const std::size_t large_peak = peak(large);
    // A text read whole at once is held whole; one read twice is not.
    if (read_whole == 0) {
      EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak;
    }
  }
}

double user_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
}

// The processor time in user space of the fastest of three runs of `run`:
// what else the machine runs may slow one, and the system's time to hand
// out fresh memory grows faster than the work.
template <typename Run>
double processor_seconds(Run run) {
  double fastest = 0;
  for (int round = 0; round < 3; ++round) {
    const double start = user_seconds();
    run();
    const double seconds = user_seconds() - start;
    fastest = round == 0 ? seconds : std::min(fastest, seconds);
  }
  return fastest;
}

// Every note past the least budget of copies asks for the document's nodes:
// the whole parse counts its tree once, so that the time grows with the
// notes about as the memory does (counting it at each note took minutes for
// 100,000 notes).
TEST(ParserStream, CountsTheNodesOfAWholeParseOnce) {
  auto notes = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Text[^n].\n\n[^n]: The note.\n\n";
    return text;
  };
  // Past the least budget: each note copies three nodes.
  const int count = static_cast<int>(mirvel::parser::MIN_EXPANSION_BUDGET / 3) + 10000;
  const std::string small = notes(count);
  const std::string large = notes(2 * count);
  std::size_t given = 0;
  auto parse = [&given](const std::string& markdown) {
    return [&given, &markdown] {
      mirvel::parser::parse_each_whole(markdown, {}, [&given](Block) { ++given; });
    };
  };
  const double small_time = processor_seconds(parse(small));
  given = 0;
  const double large_time = processor_seconds(parse(large));
  EXPECT_EQ(given, static_cast<std::size_t>(3 * 2 * count));
  // The parse of twice the text takes some four times the time here, the
  // memory it takes fresh costing more than its size; the count at each
  // note took a hundred times and more.
  EXPECT_LT(large_time, 8 * std::max(small_time, 0.01)) << "then " << small_time << " s";
}

}  // namespace
