#pragma once

// The sources of the pipeline's roads that are not a package (DocxSource,
// in mirvel/pipeline.hpp): each hands the top-level blocks of one document
// to a sink, in order.

#include <functional>
#include <string_view>

#include "mirvel/options.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::pipeline {

using velmora::BlockSink;

// Markdown text, each block handed on as soon as the parser gives it.
void markdown_source(std::string_view text, const ParseOptions& parse, const BlockSink& sink);

// Markdown text as a document gathered whole, its statistics not recorded:
// for the roads that record them over more than the one text.
velmora::Pandoc markdown_document(std::string_view text, const ParseOptions& parse);

// A document held whole, each block released once handed on.
void document_source(velmora::Pandoc document, const BlockSink& sink);

}  // namespace mirvel::pipeline
