#include "mirvel/pipeline/stages.hpp"

#include <utility>

namespace mirvel::pipeline {

BlockSink counted(analysis::AstCounts& counts, const BlockSink& next) {
  return [&counts, &next](velmora::Block block) {
    counts.observe_top_level(block);
    next(std::move(block));
  };
}

}  // namespace mirvel::pipeline
