// What an editor does to our packages: every Markdown document of the shared
// corpus goes through "write", is opened and saved as DOCX by LibreOffice
// (headless, two instances at once, each with its own profile and a time
// limit), and is read back with "read-format". What comes back is compared
// with the direct trip ("write", then "read-format"): the two must say the
// same, but for the kinds of difference the editor alone makes, each listed
// below with its reason. Runs LibreOffice, hence the CTest label "external".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ast_show.hpp"
#include "joined_text.hpp"
#include "mirvel/commands.hpp"
#include "mirvel/pipeline.hpp"
#include "shared_corpus.hpp"
#include "temp_dir.hpp"
#include "velmora/visitor.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::TempDir;

// The inline lists of every block and inline, each rewritten by `each`.
class EachInlineList : public velmora::visitor::MutVisitor {
 public:
  explicit EachInlineList(void (*each)(velmora::Inlines&)) : each_(each) {}
  void visit_block(velmora::Block& block) override {
    walk_block(block);
    if (auto* para = std::get_if<velmora::Para>(&block)) each_(para->content);
    if (auto* plain = std::get_if<velmora::Plain>(&block)) each_(plain->content);
    if (auto* header = std::get_if<velmora::Header>(&block)) each_(header->content);
  }
  void visit_inline(velmora::Inline& element) override {
    walk_inline(element);
    if (auto* emph = std::get_if<velmora::Emph>(&element)) each_(emph->content);
    if (auto* strong = std::get_if<velmora::Strong>(&element)) each_(strong->content);
    if (auto* strike = std::get_if<velmora::Strikeout>(&element)) each_(strike->content);
    if (auto* link = std::get_if<velmora::Link>(&element)) each_(link->content);
  }

 private:
  void (*each_)(velmora::Inlines&);
};

// Text split into Str, Space and SoftBreak elements in other ways (the
// formatter wraps lines) is one string; a formula is its TeX without the
// blanks around it.
void join_text(velmora::Inlines& inlines) {
  for (velmora::Inline& element : inlines) {
    if (auto* math = std::get_if<velmora::Math>(&element)) {
      const std::size_t first = math->text.find_first_not_of(" \n");
      math->text = first == std::string::npos
                       ? ""
                       : math->text.substr(first, math->text.find_last_not_of(" \n") - first + 1);
    }
  }
  mirvel::test::join_adjacent_text(inlines);
}

void join_all(velmora::Blocks& blocks) {
  EachInlineList(join_text).visit_vec_block(blocks);
}

// Link targets as LibreOffice writes them: a relative "./a.md" is "a.md",
// an address of a host alone ends in "/"; a link without text is dropped.
void link_targets(velmora::Inlines& inlines) {
  std::erase_if(inlines, [](const velmora::Inline& element) {
    const auto* link = std::get_if<velmora::Link>(&element);
    return link != nullptr && link->content.empty();
  });
  for (velmora::Inline& element : inlines) {
    auto* link = std::get_if<velmora::Link>(&element);
    if (link == nullptr) continue;
    std::string& url = link->target->url;
    while (url.starts_with("./")) url.erase(0, 2);
    const std::size_t host = url.find("://");
    if (host != std::string::npos && url.find('/', host + 3) == std::string::npos &&
        url.find_first_of("?#", host + 3) == std::string::npos) {
      url += '/';
    }
  }
}

// A picture's file name without its extension.
void picture_names(velmora::Inlines& inlines) {
  for (velmora::Inline& element : inlines) {
    if (auto* image = std::get_if<velmora::Image>(&element)) {
      std::string& url = image->target->url;
      const std::size_t dot = url.rfind('.');
      if (dot != std::string::npos && url.find('/', dot) == std::string::npos) url.erase(dot);
    }
  }
}

void formula_content(velmora::Inlines& inlines) {
  for (velmora::Inline& element : inlines) {
    if (auto* math = std::get_if<velmora::Math>(&element)) math->text.clear();
  }
}

void formula_kind(velmora::Inlines& inlines) {
  for (velmora::Inline& element : inlines) {
    if (auto* math = std::get_if<velmora::Math>(&element)) {
      math->math_type = velmora::MathType::DisplayMath;
    }
  }
}

// Formulas of one character that is neither letter nor digit taken out.
void lone_operators(velmora::Inlines& inlines) {
  std::erase_if(inlines, [](const velmora::Inline& element) {
    const auto* math = std::get_if<velmora::Math>(&element);
    return math != nullptr && math->text.size() == 1 &&
           !std::isalnum(static_cast<unsigned char>(math->text[0]));
  });
  join_text(inlines);
}

// Left- and right-aligned table columns as columns of no alignment.
void side_columns(velmora::Block& block) {
  if (auto* table = std::get_if<velmora::Table>(&block)) {
    for (auto& alignment : *table->alignments) {
      if (alignment == velmora::Alignment::AlignLeft ||
          alignment == velmora::Alignment::AlignRight) {
        alignment = velmora::Alignment::AlignDefault;
      }
    }
  }
}

class EachBlock : public velmora::visitor::MutVisitor {
 public:
  explicit EachBlock(void (*each)(velmora::Block&)) : each_(each) {}
  void visit_block(velmora::Block& block) override {
    walk_block(block);
    each_(block);
  }

 private:
  void (*each_)(velmora::Block&);
};

void erase_side_columns(velmora::Block& block) {
  EachBlock(side_columns).visit_block(block);
}

// Links as their text, and code as text: what is left of a link whose text
// LibreOffice cut short.
void link_text(velmora::Inlines& inlines) {
  velmora::Inlines out;
  for (velmora::Inline& element : inlines) {
    if (auto* link = std::get_if<velmora::Link>(&element)) {
      for (velmora::Inline& inner : link->content) out.push_back(std::move(inner));
      continue;
    }
    out.push_back(std::move(element));
  }
  for (velmora::Inline& element : out) {
    if (auto* code = std::get_if<velmora::Code>(&element)) element = velmora::Str{code->text};
  }
  inlines = std::move(out);
  join_text(inlines);
}

// Strong emphasis split around the formulas it holds, the blanks at the
// edges of each part outside it: what is left once the formulas lose their
// bold.
void formulas_out_of_strong(velmora::Inlines& inlines) {
  velmora::Inlines out;
  const auto close = [&out](velmora::Inlines part) {
    join_text(part);
    std::string before;
    std::string after;
    if (auto* first = part.empty() ? nullptr : std::get_if<velmora::Str>(&part.front())) {
      const std::size_t kept = std::min(first->text.find_first_not_of(' '), first->text.size());
      before = first->text.substr(0, kept);
      first->text.erase(0, kept);
    }
    if (auto* last = part.empty() ? nullptr : std::get_if<velmora::Str>(&part.back())) {
      const std::size_t kept = last->text.find_last_not_of(' ') + 1;
      after = last->text.substr(kept);
      last->text.erase(kept);
    }
    std::erase_if(part, [](const velmora::Inline& element) {
      const auto* str = std::get_if<velmora::Str>(&element);
      return str != nullptr && str->text.empty();
    });
    if (!before.empty()) out.push_back(velmora::Str{before});
    if (!part.empty()) out.push_back(velmora::Strong{std::move(part)});
    if (!after.empty()) out.push_back(velmora::Str{after});
  };
  for (velmora::Inline& element : inlines) {
    auto* strong = std::get_if<velmora::Strong>(&element);
    const bool holds_formula =
        strong != nullptr && std::any_of(strong->content.begin(), strong->content.end(),
                                         [](const velmora::Inline& inner) {
                                           return std::holds_alternative<velmora::Math>(inner);
                                         });
    if (!holds_formula) {
      out.push_back(std::move(element));
      continue;
    }
    velmora::Inlines part;
    for (velmora::Inline& inner : strong->content) {
      if (std::holds_alternative<velmora::Math>(inner)) {
        close(std::exchange(part, {}));
        out.push_back(std::move(inner));
      } else {
        part.push_back(std::move(inner));
      }
    }
    close(std::move(part));
  }
  inlines = std::move(out);
  join_text(inlines);
}

template <void (*Each)(velmora::Inlines&)>
void erase_with(velmora::Block& block) {
  EachInlineList(Each).visit_block(block);
}

// The differences the editor alone makes, each with why it is the editor's.
struct AllowedKind {
  const char* name;
  const char* reason;
  void (*erase)(velmora::Block&);
};

const std::array<AllowedKind, 8> ALLOWED_KINDS = {{
    {"left or right column",
     "LibreOffice writes the justifications \"start\" and \"end\" on the paragraphs of table "
     "cells for left and right (\"start\" also for text of no alignment), and the paragraph "
     "reader takes both for no alignment (it reads no paragraph direction, which decides the side "
     "each is), so a left- or right-aligned column reads as one of no alignment",
     erase_side_columns},
    {"lone operator formula",
     "LibreOffice saves a formula of one operator alone (\"$*$\") as an empty formula, which "
     "reads as nothing",
     erase_with<lone_operators>},
    {"link target",
     "LibreOffice writes link targets in its own normal form (a relative one without a leading "
     "\"./\", an address of a host alone with a closing \"/\") and drops a link without text",
     erase_with<link_targets>},
    {"picture extension",
     "LibreOffice stores a picture under an extension of its own (\".jpeg\" for \".jpg\")",
     erase_with<picture_names>},
    {"formula content",
     "LibreOffice saves Office Math in its own form, which reads back as other TeX for some "
     "formulas; what each form reads back as is the formula tables' matter",
     erase_with<formula_content>},
    {"formula kind",
     "LibreOffice turns a formula alone in a table cell or paragraph into a displayed one",
     erase_with<formula_kind>},
    {"formula out of strong emphasis",
     "LibreOffice saves a formula without the bold of the runs it is written with, so strong "
     "emphasis around a formula reads back as strong emphasis on either side of it",
     erase_with<formulas_out_of_strong>},
    {"link cut short",
     "LibreOffice saves a link whose target has a \"#\" part as a HYPERLINK field whose result "
     "ends after the link's first run; the rest of its text stays outside the link (in the code "
     "font, but outside a link the font alone is not code)",
     erase_with<link_text>},
}};

// The allowed kinds that together make the two blocks the same, fewest
// first; none when no set of them does.
std::optional<std::vector<const AllowedKind*>> allowed_difference(const velmora::Block& direct,
                                                                  const velmora::Block& edited) {
  constexpr unsigned SETS = 1u << ALLOWED_KINDS.size();
  std::vector<unsigned> sets(SETS - 1);
  for (unsigned set = 1; set < SETS; ++set) sets[set - 1] = set;
  std::stable_sort(sets.begin(), sets.end(),
                   [](unsigned a, unsigned b) { return std::popcount(a) < std::popcount(b); });
  for (const unsigned set : sets) {
    velmora::Block a = direct;
    velmora::Block b = edited;
    std::vector<const AllowedKind*> kinds;
    for (std::size_t k = 0; k < ALLOWED_KINDS.size(); ++k) {
      if ((set & (1u << k)) == 0) continue;
      ALLOWED_KINDS[k].erase(a);
      ALLOWED_KINDS[k].erase(b);
      kinds.push_back(&ALLOWED_KINDS[k]);
    }
    if (a == b) return kinds;
  }
  return std::nullopt;
}

// Where two texts first differ, with some text before and after.
std::string around_difference(const std::string& direct, const std::string& edited) {
  std::size_t at = 0;
  while (at < direct.size() && at < edited.size() && direct[at] == edited[at]) ++at;
  const std::size_t from = at < 100 ? 0 : at - 100;
  return "direct trip:   " + direct.substr(from, 300) +
         "\neditor's save: " + edited.substr(from, 300);
}

std::vector<fs::path> corpus_documents(const fs::path& corpus) {
  std::vector<fs::path> documents;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") {
      documents.push_back(entry.path());
    }
  }
  std::sort(documents.begin(), documents.end());
  return documents;
}

// The blocks of the Markdown that "read-format" makes of `package`, text
// joined; none when it fails.
std::optional<velmora::Blocks> read_back(const fs::path& package, const fs::path& dir) {
  fs::create_directories(dir);
  try {
    mirvel::commands::run({"mirvel", "read-format", package.string(), (dir / "out.md").string(),
                           dir.string(), "--media", "media"});
  } catch (const std::exception&) {
    return std::nullopt;
  }
  velmora::Blocks blocks =
      mirvel::pipeline::parse_markdown(mirvel::test::read_file(dir / "out.md"), {}).blocks;
  join_all(blocks);
  return blocks;
}

// Saves every package of `folder` (named *.pkg, so that the saved copy goes
// beside it and its relative links stay as they are) as DOCX with one
// LibreOffice instance of its own profile.
void save_with_editor(const fs::path& folder) {
  std::string command = "timeout 1200 soffice -env:UserInstallation=file://" +
                        (folder / "profile").string() + " --headless --convert-to docx --outdir '" +
                        folder.string() + "'";
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".pkg") command += " '" + entry.path().string() + "'";
  }
  command += " > /dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
}

TEST(EditorSave, WhatLibreOfficeSavesReadsAsTheDirectTripButForTheEditorsOwnKinds) {
  const auto corpus = mirvel::test::shared_corpus("markdown");
  if (!corpus) GTEST_SKIP() << "the shared corpus is absent";
  if (std::system("command -v soffice > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "soffice (LibreOffice) is absent";
  }
  const TempDir dir;
  const std::vector<fs::path> documents = corpus_documents(*corpus);
  ASSERT_FALSE(documents.empty());
  const std::array<fs::path, 2> halves = {dir.path() / "half0", dir.path() / "half1"};
  for (const fs::path& half : halves) fs::create_directories(half);
  std::vector<fs::path> packages;
  for (std::size_t n = 0; n < documents.size(); ++n) {
    const fs::path package = halves[n % 2] / ("d" + std::to_string(n) + ".pkg");
    ASSERT_NO_THROW(mirvel::commands::run({"mirvel", "write", documents[n].string(),
                                           package.string(), documents[n].parent_path().string()}))
        << documents[n];
    packages.push_back(package);
  }
  {
    std::jthread first(save_with_editor, halves[0]);
    std::jthread second(save_with_editor, halves[1]);
  }

  std::map<std::string, std::size_t> kinds_met;
  for (std::size_t n = 0; n < documents.size(); ++n) {
    const std::string name = fs::relative(documents[n], *corpus).string();
    SCOPED_TRACE(name);
    const fs::path saved = fs::path(packages[n]).replace_extension(".docx");
    ASSERT_TRUE(fs::exists(saved)) << "LibreOffice saved no copy of the package";
    const auto direct = read_back(packages[n], dir.path() / ("direct" + std::to_string(n)));
    const auto edited = read_back(saved, dir.path() / ("edited" + std::to_string(n)));
    ASSERT_TRUE(direct && edited);
    if (direct->size() != edited->size()) {
      ADD_FAILURE() << "the editor's copy reads as " << edited->size() << " blocks, not "
                    << direct->size();
      continue;
    }
    for (std::size_t b = 0; b < direct->size(); ++b) {
      if ((*direct)[b] == (*edited)[b]) continue;
      const auto kinds = allowed_difference((*direct)[b], (*edited)[b]);
      if (!kinds) {
        // What is left once every allowed kind is taken out.
        velmora::Blocks left_direct{(*direct)[b]};
        velmora::Blocks left_edited{(*edited)[b]};
        for (const AllowedKind& kind : ALLOWED_KINDS) {
          kind.erase(left_direct.front());
          kind.erase(left_edited.front());
        }
        ADD_FAILURE() << "block " << b << " differs\n"
                      << around_difference(mirvel::test::show(left_direct),
                                           mirvel::test::show(left_edited));
        continue;
      }
      for (const AllowedKind* kind : *kinds) ++kinds_met[kind->name];
    }
  }
  for (const auto& [kind, count] : kinds_met) {
    std::cout << "allowed difference: " << kind << " (" << count << " blocks)\n";
  }
}

}  // namespace
