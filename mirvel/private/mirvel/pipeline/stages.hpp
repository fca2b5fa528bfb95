#pragma once

// The stages of the pipeline's roads that see each block on its way from the
// source to the sink.

#include "mirvel/analysis.hpp"
#include "mirvel/pipeline/sources.hpp"

namespace mirvel::pipeline {

// Counts each top-level block for the document statistics, then hands it to
// `next`; the caller records the counts once the road is done.
BlockSink counted(analysis::AstCounts& counts, const BlockSink& next);

}  // namespace mirvel::pipeline
