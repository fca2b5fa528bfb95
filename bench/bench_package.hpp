#pragma once

// The package of the DOCX benchmarks: a body of deterministic paragraphs
// whose main document part is about the given size.

#include <cstddef>
#include <string>

#include "ooxpack/documents.hpp"

namespace bench_package {

using ooxpack::documents::Docx;
using ooxpack::documents::elements::paragraph::Paragraph;
using ooxpack::documents::elements::run::Run;

// A deterministic paragraph: a few runs of plain, bold and styled text with
// characters that need escaping.
inline Paragraph make_paragraph(std::size_t n) {
  Run plain = Run().add_text("Paragraph " + std::to_string(n) +
                             " holds plain text, some <markup> & \"quotes\" to escape, ");
  Run bold = Run().add_text("a bold stretch");
  bold.run_property.bold = true;
  Run styled = Run().style("Emphasis").add_text(" and an emphasised tail.");
  return Paragraph()
      .style("Normal")
      .add_run(std::move(plain))
      .add_run(std::move(bold))
      .add_run(std::move(styled));
}

// A model whose body builds to about `target_mb` megabytes; `count` receives
// the number of paragraphs.
inline Docx make_docx(double target_mb, std::size_t* count) {
  const std::size_t target_bytes = static_cast<std::size_t>(target_mb * 1e6);
  const std::size_t paragraph_bytes = make_paragraph(0).build().size();
  *count = target_bytes / paragraph_bytes + 1;
  Docx docx;
  auto& body = docx.document().children;
  body.reserve(*count);
  for (std::size_t n = 0; n < *count; ++n) body.emplace_back(make_paragraph(n));
  return docx;
}

}  // namespace bench_package
