#include "mirvel/pipeline/sources.hpp"

#include <utility>

#include "mirvel/classifier.hpp"
#include "mirvel/encoding.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/md_scan.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/pipeline/sinks.hpp"
#include "mirvel/telemetry/properties.hpp"

namespace mirvel::pipeline {

std::string markdown_input(std::string bytes, const std::string& name, BinaryInput binary) {
  const std::string_view kind = encoding::classify(bytes);
  telemetry::record_analysis("encoding", kind);
  if (binary == BinaryInput::Refused) {
    if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) {
      throw Failure(classifier::INVALID_MARKDOWN_FORMAT,
                    name + " is not a valid Markdown file (looks like a ZIP/DOCX archive)");
    }
    if (bytes.find('\0') != std::string::npos) {
      throw Failure(classifier::INVALID_MARKDOWN_FORMAT,
                    name + " is not a valid Markdown file (contains null bytes)");
    }
  }
  // Valid UTF-8 without a byte-order mark, the usual input, is its own
  // decoding: taken as is, not copied.
  std::string text = kind == "utf-8" ? std::move(bytes) : encoding::decode_lossy(bytes);
  telemetry::record_analysis_number("replacement_char_count",
                                    encoding::count_replacement_chars(text));
  telemetry::record_analysis_number("b_task_list", md_scan::count_task_items(text));
  return text;
}

void markdown_source(std::string_view text, const ParseOptions& parse, const BlockSink& sink) {
  parser::parse_each(text, parse, sink);
}

velmora::Pandoc markdown_document(std::string_view text, const ParseOptions& parse) {
  DocumentSink sink;
  markdown_source(text, parse, [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

void document_source(velmora::Pandoc document, const BlockSink& sink) {
  for (velmora::Block& block : document.blocks) sink(std::exchange(block, velmora::Block()));
  velmora::Blocks().swap(document.blocks);
}

}  // namespace mirvel::pipeline
