#pragma once

// Short constructors for DOCX models in the reader tests, and the reads of
// a model: its package, as the package writer makes it, read on the road of
// every package read.

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/options.hpp"
#include "mirvel/pipeline.hpp"
#include "ooxpack/documents.hpp"
#include "ooxpack/zipper.hpp"
#include "velmora/pandoc.hpp"

namespace reader_model {

namespace el = ooxpack::documents::elements;
using el::paragraph::Paragraph;
using el::run::Run;
using ooxpack::documents::Docx;

inline Run text_run(std::string_view text) {
  return Run().add_text(text);
}

inline Paragraph paragraph(std::vector<el::paragraph::ParagraphChild> children,
                           std::string_view style = "") {
  Paragraph p;
  p.children = std::move(children);
  if (!style.empty()) p = std::move(p).style(style);
  return p;
}

inline Paragraph text_paragraph(std::string_view text, std::string_view style = "") {
  return paragraph({text_run(text)}, style);
}

inline Paragraph numbered(Paragraph p, std::uint64_t num_id, std::uint64_t ilvl) {
  p.property.numbering_property = el::numbering_property::NumberingProperty{num_id, ilvl};
  return p;
}

inline el::style::Style style(std::string_view id, std::string_view name,
                              el::style::StyleType type = el::style::StyleType::Paragraph) {
  return el::style::Style(id, type).name(name);
}

// A list instance `num_id` whose one abstract definition has the levels.
inline void add_list(Docx& docx, std::uint64_t num_id, std::vector<el::level::Level> levels) {
  el::abstract_numbering::AbstractNumbering definition;
  definition.abstract_num_id = num_id + 100;
  definition.levels = std::move(levels);
  docx.numberings().abstract_numberings.push_back(std::move(definition));
  docx.numberings().numberings.emplace_back(num_id, num_id + 100);
}

inline el::level::Level level(std::uint64_t ilvl, std::string_view num_fmt,
                              std::string_view lvl_text) {
  return el::level::Level(ilvl, 1, num_fmt, lvl_text, "left");
}

inline Docx with_body(std::vector<Paragraph> paragraphs) {
  Docx docx;
  for (auto& p : paragraphs) docx.document().children.emplace_back(std::move(p));
  return docx;
}

// The bytes of the package the package writer makes of the model.
inline std::string package_of(Docx docx) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  // The ZIP writer closes the descriptor it is given: it gets a copy.
  const auto error = ooxpack::zipper::zip(dup(fileno(file)), std::move(docx).build());
  std::rewind(file);
  std::string bytes;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  if (error) throw std::runtime_error("zip failed: " + error->message);
  return bytes;
}

// The document read from the model's package.
inline velmora::Pandoc read_model(Docx docx, const mirvel::ReadOptions& options) {
  const std::string bytes = package_of(std::move(docx));
  return mirvel::pipeline::read_document(mirvel::pipeline::DocxSource::open(bytes), options);
}

// The media names of the pictures of the model's package.
inline std::vector<std::string> images_of_model(Docx docx, const mirvel::ReadOptions& options) {
  const std::string bytes = package_of(std::move(docx));
  return mirvel::pipeline::read_images_list(
      mirvel::pipeline::DocxSource::open(bytes, mirvel::pipeline::DocxSource::Use::ImageNames),
      options);
}

}  // namespace reader_model
