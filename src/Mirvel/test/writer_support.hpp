#pragma once

// A conversion context for the DOCX writer's unit tests: the style mapping of
// the built-in reference document and fresh shared lists and counters.

#include <string>
#include <vector>

#include "mirvel/citer/render.hpp"
#include "mirvel/writer.hpp"
#include "mirvel/writer/context.hpp"

namespace mirvel::test {

namespace el = ooxpack::documents::elements;

// The styles of a document written without a template: those of the
// built-in reference document and the ones the writer adds.
inline std::vector<el::style::Style> written_styles() {
  return writer::write({}, {"", std::nullopt, false, std::nullopt}).styles().styles;
}

struct WriterFixture {
  std::string base_dir;
  std::vector<el::footnote::Footnote> footnotes;
  std::vector<std::string> image_sources;
  bool convert_math = true;
  writer::StyleMapping style_mapping = writer::build_style_mapping(written_styles());
  citer::render::CitationResults citations;
  std::uint64_t checkbox_id = 0;
  writer::HeadingBookmarks heading_bookmarks;
  writer::ListInstances lists{{}};
  writer::ConvertContext context{base_dir,     footnotes,         image_sources,
                                 convert_math, style_mapping,     citations,
                                 checkbox_id,  heading_bookmarks, lists};
};

// The text of a run's Text children, joined.
inline std::string run_text(const el::run::Run& run) {
  std::string text;
  for (const auto& child : run.children) {
    if (const auto* t = std::get_if<el::text::Text>(&child)) text += t->text;
  }
  return text;
}

}  // namespace mirvel::test
