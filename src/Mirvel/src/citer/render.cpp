#include "mirvel/citer/render.hpp"

#include "mirvel/citer/parse.hpp"
#include "velmora/error.hpp"

namespace mirvel::citer::render {

// Until the style archive is built no style is known: a document without
// citations converts, one with citations fails with the unknown-style text.
CitationResults render_citations(const velmora::Blocks& blocks, const std::vector<std::string>&,
                                 std::string_view, std::string_view, std::string_view style) {
  std::vector<parse::CitationRefs> cites;
  parse::collect_from_blocks(blocks, cites);
  if (cites.empty()) return {};
  throw velmora::Failure("Unknown citation style: " + std::string(style));
}

}  // namespace mirvel::citer::render
