#pragma once

// Anonymous statistics of converted documents, stored as analysis properties of the calling
// thread's current job for its usage event.

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "velmora/pandoc.hpp"

namespace mirvel::analysis {

// Counts of the elements of one document or of a set of documents.
struct AstCounts {
  std::uint64_t b_blocks = 0;
  std::uint64_t b_headings = 0;
  std::uint64_t b_lists = 0;
  std::uint64_t b_quotes = 0;
  std::uint64_t b_code = 0;
  std::uint64_t b_tables = 0;
  std::uint64_t b_html = 0;
  std::uint64_t b_math = 0;
  std::uint64_t b_meta = 0;
  std::uint64_t i_images = 0;
  std::uint64_t i_math = 0;
  std::uint64_t i_footnotes = 0;
  std::uint64_t i_citations = 0;
  std::uint64_t i_html = 0;
  std::uint64_t c_rtl = 0;
  std::uint64_t b_mermaid = 0;
  // Mermaid code blocks per diagram kind (the kind texts of mermaid_kind).
  std::map<std::string_view, std::uint64_t> mermaid_kinds;

  bool operator==(const AstCounts&) const = default;

  void observe_blocks(std::span<const velmora::Block> blocks);
  // Counts one top-level block of a document, with the citations that the
  // citation pass finds in it.
  void observe_top_level(const velmora::Block& block);
  // Counts the blocks of one item of a top-level list, or of one child of a
  // top-level quote, the list or quote counted before without them.
  void observe_top_level_children(const velmora::Blocks& blocks);
  // Counts the cells of one row of a top-level table, the table counted
  // before without its rows.
  void observe_top_level_row(const velmora::Row& row);
  void observe_inlines(const velmora::Inlines& inlines);

  // Stores the sixteen counters as analysis properties, then "b_mermaid_" + kind for each kind
  // seen.
  void record() const;

 private:
  // Counts the blocks with the citations the citation pass finds in them.
  void observe_cited(std::span<const velmora::Block> blocks);
};

// Counts the document and stores the counts.
void record_pandoc(const velmora::Pandoc& document);

// Counts all the documents together and stores the totals once.
void record_pandocs(const std::vector<velmora::Pandoc>& documents);

// The diagram kind of a Mermaid code text ("flowchart", "sequence", ..., "unknown").
std::string_view mermaid_kind(std::string_view code);

// The number of right-to-left characters (Hebrew, Arabic and the scripts between them, and their
// presentation forms) in the text.
std::uint64_t count_rtl(std::string_view text);

}  // namespace mirvel::analysis
