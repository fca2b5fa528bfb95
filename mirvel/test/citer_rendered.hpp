#pragma once

// Renders Markdown citations against bibliography texts written to a
// temporary folder, and gives the citations and reference-list entries as
// plain text, for tables of {input, expected text}.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ast_build.hpp"
#include "mirvel/citer/parse.hpp"
#include "mirvel/citer/render.hpp"

namespace citer_rendered {

namespace fs = std::filesystem;
namespace el = ooxpack::documents::elements;

struct Texts {
  std::vector<std::string> citations;
  std::vector<std::string> entries;  // the reference list without its heading
  std::vector<std::string> links;    // every hyperlink: its text, " -> ", its target
  std::vector<std::string> warnings;
};

inline std::string text_of(const el::run::Run& run) {
  std::string out;
  for (const auto& c : run.children) {
    if (auto* t = std::get_if<el::text::Text>(&c)) out += t->text;
  }
  return out;
}

inline std::string text_of(const std::vector<el::paragraph::ParagraphChild>& children,
                           std::vector<std::string>* links = nullptr) {
  std::string out;
  for (const auto& c : children) {
    if (auto* r = std::get_if<el::run::Run>(&c)) out += text_of(*r);
    if (auto* h = std::get_if<el::hyperlink::Hyperlink>(&c)) {
      std::string text;
      for (const auto& r : h->children) text += text_of(std::get<el::run::Run>(r));
      out += text;
      if (links) links->push_back(text + " -> " + h->target.value_or(""));
    }
  }
  return out;
}

// Writes each {file name, text} to a fresh folder, renders `markdown` (one
// paragraph) in `style` against those files, in order, and removes the folder.
inline Texts render(const std::string& markdown, const std::string& style,
                    const std::vector<std::pair<std::string, std::string>>& files) {
  std::string pattern = (fs::temp_directory_path() / "mirvel-citer-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  fs::path folder = pattern;
  std::vector<std::string> paths;
  for (const auto& [name, text] : files) {
    std::ofstream(folder / name, std::ios::binary) << text;
    paths.push_back((folder / name).string());
  }
  velmora::Blocks blocks;
  blocks.push_back(velmora::Para{{ast_build::str(markdown)}});
  mirvel::citer::parse::process_citations(blocks);
  Texts out;
  try {
    auto results = mirvel::citer::render::render_citations(blocks, paths, "Heading1",
                                                           "MissingCitation", style);
    for (const auto& c : results.citations) out.citations.push_back(text_of(c, &out.links));
    for (std::size_t i = 1; i < results.bibliography.size(); ++i) {
      const auto& p = std::get<el::paragraph::Paragraph>(results.bibliography[i]);
      out.entries.push_back(text_of(p.children, &out.links));
    }
    out.warnings = results.warnings;
  } catch (...) {
    fs::remove_all(folder);
    throw;
  }
  fs::remove_all(folder);
  return out;
}

}  // namespace citer_rendered
