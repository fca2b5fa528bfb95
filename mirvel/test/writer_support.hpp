#pragma once

// A conversion context for the DOCX writer's unit tests: the style mapping of
// the built-in reference document and fresh shared lists and counters; and
// the runs the writer lays out as bytes read back as Runs.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mirvel/citer/render.hpp"
#include "mirvel/writer.hpp"
#include "mirvel/writer/context.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace mirvel::test {

namespace el = ooxpack::documents::elements;

// The model of a write of the documents through one Writer, the body
// children it hands on gathered into the model's body, each block released
// once converted: what the writer's tests look at.
inline ooxpack::documents::Docx written_model(
    writer::DocumentList documents, const WriteOptions& options,
    const citer::render::CitationResults& citations = {}) {
  std::vector<ooxpack::documents::document::DocumentChild> body;
  writer::Writer writer(options, citations,
                        [&body](auto& child) { body.push_back(std::move(child)); });
  for (auto& [document, base_dir] : documents) {
    writer.start_document(base_dir);
    for (velmora::Block& block : document.blocks) writer.add(std::exchange(block, {}));
  }
  ooxpack::documents::Docx docx = std::move(writer).finish();
  docx.document().children = std::move(body);
  return docx;
}

// The model of one document's write, its citations rendered first.
inline ooxpack::documents::Docx written_model(velmora::Pandoc document,
                                              const WriteOptions& options) {
  const citer::render::CitationResults citations = writer::render_citations(document, options);
  writer::DocumentList documents;
  documents.emplace_back(std::move(document), options.directory);
  return written_model(std::move(documents), options, citations);
}

// The styles of a document written without a template: those of the
// built-in reference document and the ones the writer adds.
inline std::vector<el::style::Style> written_styles() {
  return written_model(writer::DocumentList{}, {.convert_math = false}).styles().styles;
}

inline bool is_list(const velmora::Block& block) {
  return std::holds_alternative<velmora::BulletList>(block) ||
         std::holds_alternative<velmora::OrderedList>(block);
}

// A list without its items, as the parser opens a list given an item at a
// time.
inline velmora::Block head_of(const velmora::Block& list) {
  velmora::Block head = list;
  if (auto* numbered = std::get_if<velmora::OrderedList>(&head)) numbered->items.clear();
  if (auto* bulleted = std::get_if<velmora::BulletList>(&head)) bulleted->items.clear();
  return head;
}

struct WriterFixture {
  writer::ConvertContext context{.style_mapping = writer::build_style_mapping(written_styles()),
                                 .lists = writer::ListInstances({})};
};

// The children with the runs of every written-runs child read back as Runs
// by the package reader, so that a test looks at a run's text and formatting
// the same whichever way the writer made it. The text is read as the package
// holds it, and the reader takes no right-to-left flag: a test of those looks
// at the bytes.
inline std::vector<el::paragraph::ParagraphChild> built(
    const std::vector<el::paragraph::ParagraphChild>& children) {
  namespace xml_reader = ooxpack::reader::xml_reader;
  std::vector<el::paragraph::ParagraphChild> out;
  for (const auto& child : children) {
    const auto* written = std::get_if<el::written_runs::WrittenRuns>(&child);
    if (written == nullptr) {
      out.push_back(child);
      continue;
    }
    const std::string xml =
        R"(<w:p xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" +
        std::string(written->bytes()) + "</w:p>";
    xml_reader::EventReader reader(xml);
    const xml_reader::Event start = reader.next();
    std::vector<el::paragraph::Paragraph> text_boxes;
    for (auto& run :
         ooxpack::reader::paragraph::read(reader, start.attributes, text_boxes).children)
      out.push_back(std::move(run));
  }
  return out;
}

// The paragraph with its written runs read back as Runs.
inline el::paragraph::Paragraph built(const el::paragraph::Paragraph& paragraph) {
  return el::paragraph::Paragraph{built(paragraph.children), paragraph.property};
}

// The text of a run's Text children, joined.
inline std::string run_text(const el::run::Run& run) {
  std::string text;
  for (const auto& child : run.children) {
    if (const auto* t = std::get_if<el::text::Text>(&child)) text += t->text;
  }
  return text;
}

}  // namespace mirvel::test
