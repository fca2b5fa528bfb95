#include "mirvel/pipeline/sources.hpp"

#include <utility>

#include "mirvel/parser.hpp"

namespace mirvel::pipeline {

void markdown_source(std::string_view text, const ParseOptions& parse, const BlockSink& sink) {
  parser::parse_each(text, parse, sink);
}

void document_source(velmora::Pandoc document, const BlockSink& sink) {
  for (velmora::Block& block : document.blocks) sink(std::exchange(block, velmora::Block()));
  velmora::Blocks().swap(document.blocks);
}

}  // namespace mirvel::pipeline
