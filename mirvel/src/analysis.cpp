#include "mirvel/analysis.hpp"

#include <array>
#include <string>
#include <utility>

#include "mirvel/citer/parse.hpp"
#include "mirvel/telemetry/properties.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::analysis {
namespace {

using namespace velmora;

// First words of a Mermaid diagram (lower-cased) and the kind each declares,
// a line each: one text, where a table of views would be pointers that the
// loader writes as the library loads.
constexpr std::string_view KIND_WORDS =
    "flowchart flowchart\n"
    "graph flowchart\n"
    "sequencediagram sequence\n"
    "classdiagram class\n"
    "classdiagram-v2 class\n"
    "statediagram state\n"
    "statediagram-v2 state\n"
    "erdiagram er\n"
    "journey journey\n"
    "gantt gantt\n"
    "pie pie\n"
    "quadrantchart quadrant\n"
    "requirementdiagram requirement\n"
    "requirement-diagram requirement\n"
    "requirement requirement\n"
    "gitgraph gitgraph\n"
    "mindmap mindmap\n"
    "timeline timeline\n"
    "zenuml zenuml\n"
    "sankey sankey\n"
    "sankey-beta sankey\n"
    "xychart xychart\n"
    "xychart-beta xychart\n"
    "block-beta block\n"
    "packet packet\n"
    "packet-beta packet\n"
    "kanban kanban\n"
    "architecture architecture\n"
    "architecture-beta architecture\n"
    "radar radar\n"
    "radar-beta radar\n"
    "treemap treemap\n"
    "info info\n";

constexpr std::string_view C4 = "c4";
constexpr std::string_view UNKNOWN = "unknown";

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// The deciding line of a diagram: the first line that is neither empty, nor inside front matter
// between "---" lines, nor a "%%" comment.
std::string_view deciding_line(std::string_view code) {
  bool front_matter = false;
  while (!code.empty()) {
    const std::size_t end = code.find('\n');
    const std::string_view line = unicode_text::trim(code.substr(0, end));
    code = end == std::string_view::npos ? std::string_view() : code.substr(end + 1);
    if (line.empty()) continue;
    if (line == "---") {
      front_matter = !front_matter;
      continue;
    }
    if (front_matter || line.starts_with("%%")) continue;
    return line;
  }
  return {};
}

// The line up to its first white-space character or semicolon, ASCII letters lower-cased.
std::string first_word(std::string_view line) {
  std::string word;
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t start = pos;
    const char32_t c = unicode_text::next_code_point(line, pos);
    if (c == U';' || unicode_text::is_white_space(c)) break;
    for (std::size_t i = start; i < pos; ++i) word += ascii_lower(line[i]);
  }
  return word;
}

bool is_mermaid(const CodeBlock& code) {
  return !code.attr->classes.empty() &&
         equals_ignoring_ascii_case(code.attr->classes.front(), "mermaid");
}

// Counts one document into the totals. Citations written as text ("[@key]")
// are turned into Cite inlines on a copy first, so that "i_citations" counts
// them; the caller's document stays as it was.
void observe_document(AstCounts& counts, const Pandoc& document) {
  if (!document.meta.empty()) counts.b_meta += 1;
  for (const Block& block : document.blocks) counts.observe_top_level(block);
}

}  // namespace

std::string_view mermaid_kind(std::string_view code) {
  const std::string word = first_word(deciding_line(code));
  if (word.empty()) return UNKNOWN;
  for (std::size_t at = 0; at < KIND_WORDS.size();) {
    const std::size_t blank = KIND_WORDS.find(' ', at);
    const std::size_t end = KIND_WORDS.find('\n', blank);
    if (word == KIND_WORDS.substr(at, blank - at)) {
      return KIND_WORDS.substr(blank + 1, end - blank - 1);
    }
    at = end + 1;
  }
  return word.starts_with(C4) ? C4 : UNKNOWN;
}

std::uint64_t count_rtl(std::string_view text) {
  std::uint64_t count = 0;
  // Every right-to-left code point needs two or more bytes.
  for (std::size_t pos = unicode_text::next_non_ascii(text, 0); pos < text.size();
       pos = unicode_text::next_non_ascii(text, pos)) {
    if (unicode_text::is_rtl(unicode_text::next_code_point(text, pos))) ++count;
  }
  return count;
}

// Citations are counted as the citation pass finds them, in a copy of the
// block: the document is never held twice. A block in which the pass can find
// none is counted as it is: regrouping its text changes no count.
void AstCounts::observe_top_level(const Block& block) {
  observe_cited({&block, 1});
}

void AstCounts::observe_top_level_children(const Blocks& blocks) {
  observe_cited(blocks);
}

void AstCounts::observe_top_level_row(const Row& row) {
  for (const Cell& cell : row) observe_cited(cell);
}

void AstCounts::observe_cited(std::span<const Block> blocks) {
  if (!citer::parse::has_key_marks(blocks)) {
    observe_blocks(blocks);
    return;
  }
  Blocks copy(blocks.begin(), blocks.end());
  citer::parse::process_citations(copy);
  observe_blocks(copy);
}

void AstCounts::observe_blocks(std::span<const Block> blocks) {
  for (const Block& block : blocks) {
    b_blocks += 1;
    if (const auto* b = std::get_if<Plain>(&block)) {
      observe_inlines(b->content);
    } else if (const auto* b = std::get_if<Para>(&block)) {
      observe_inlines(b->content);
    } else if (const auto* b = std::get_if<LineBlock>(&block)) {
      for (const Inlines& line : b->lines) observe_inlines(line);
    } else if (const auto* b = std::get_if<CodeBlock>(&block)) {
      b_code += 1;
      if (is_mermaid(*b)) {
        b_mermaid += 1;
        mermaid_kinds[mermaid_kind(b->text)] += 1;
      }
    } else if (const auto* b = std::get_if<RawBlock>(&block)) {
      if (equals_ignoring_ascii_case(*b->format, "yaml")) b_meta += 1;
      if (equals_ignoring_ascii_case(*b->format, "html")) b_html += 1;
    } else if (const auto* b = std::get_if<BlockQuote>(&block)) {
      b_quotes += 1;
      observe_blocks(b->content);
    } else if (const auto* b = std::get_if<OrderedList>(&block)) {
      b_lists += 1;
      for (const Blocks& item : b->items) observe_blocks(item);
    } else if (const auto* b = std::get_if<BulletList>(&block)) {
      b_lists += 1;
      for (const Blocks& item : b->items) observe_blocks(item);
    } else if (const auto* b = std::get_if<DefinitionList>(&block)) {
      b_lists += 1;
      for (const Definition& entry : b->items) {
        observe_inlines(entry.term);
        for (const Blocks& definition : entry.definitions) observe_blocks(definition);
      }
    } else if (const auto* b = std::get_if<Header>(&block)) {
      b_headings += 1;
      observe_inlines(b->content);
    } else if (const auto* b = std::get_if<Table>(&block)) {
      b_tables += 1;
      observe_inlines(*b->caption);
      for (const Cell& cell : *b->header) observe_blocks(cell);
      for (const Row& row : *b->rows) {
        for (const Cell& cell : row) observe_blocks(cell);
      }
    } else if (const auto* b = std::get_if<Div>(&block)) {
      observe_blocks(b->content);
    }
  }
}

void AstCounts::observe_inlines(const Inlines& inlines) {
  for (const Inline& inline_ : inlines) {
    std::visit(
        [this](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, Str>) {
            c_rtl += count_rtl(node.text);
          } else if constexpr (std::is_same_v<T, Image>) {
            i_images += 1;
            observe_inlines(node.content);
          } else if constexpr (velmora::holds_inlines<T>()) {
            observe_inlines(node.content);
          } else if constexpr (std::is_same_v<T, Cite>) {
            i_citations += node.citations->size();
            observe_inlines(node.content);
            for (const Citation& citation : *node.citations) {
              observe_inlines(citation.citationPrefix);
              observe_inlines(citation.citationSuffix);
            }
          } else if constexpr (std::is_same_v<T, Code>) {
            c_rtl += count_rtl(node.text);
          } else if constexpr (std::is_same_v<T, Math>) {
            (node.math_type == MathType::DisplayMath ? b_math : i_math) += 1;
          } else if constexpr (std::is_same_v<T, RawInline>) {
            if (equals_ignoring_ascii_case(*node.format, "html")) i_html += 1;
            c_rtl += count_rtl(node.text);
          } else if constexpr (std::is_same_v<T, Note>) {
            i_footnotes += 1;
            observe_blocks(node.content);
          }
        },
        static_cast<const InlineVariant&>(inline_));
  }
}

void AstCounts::record() const {
  const std::array<std::pair<std::string_view, std::uint64_t>, 16> counters = {{
      {"b_blocks", b_blocks},
      {"b_headings", b_headings},
      {"b_lists", b_lists},
      {"b_quotes", b_quotes},
      {"b_code", b_code},
      {"b_tables", b_tables},
      {"b_html", b_html},
      {"b_math", b_math},
      {"b_meta", b_meta},
      {"i_images", i_images},
      {"i_math", i_math},
      {"i_footnotes", i_footnotes},
      {"i_citations", i_citations},
      {"i_html", i_html},
      {"c_rtl", c_rtl},
      {"b_mermaid", b_mermaid},
  }};
  for (const auto& [name, value] : counters) telemetry::record_analysis_number(name, value);
  for (const auto& [kind, count] : mermaid_kinds) {
    if (count != 0) telemetry::record_analysis_number("b_mermaid_" + std::string(kind), count);
  }
}

void record_pandoc(const Pandoc& document) {
  AstCounts counts;
  observe_document(counts, document);
  counts.record();
}

void record_pandocs(const std::vector<Pandoc>& documents) {
  AstCounts counts;
  for (const Pandoc& document : documents) observe_document(counts, document);
  counts.record();
}

}  // namespace mirvel::analysis
