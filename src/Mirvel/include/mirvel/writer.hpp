#pragma once

// Pandoc documents to one DOCX model on a reference document: the user's
// template or the built-in one. The styles and theme of the reference are
// kept; its body, notes and list definitions are replaced by the converted
// documents, their footnotes and the lists they number.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvel/citer/render.hpp"
#include "mirvel/writer/context.hpp"
#include "mirvel/writer/numbering.hpp"
#include "ooxpack/documents.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::writer {

// The styles of rendered citations: the bibliography's heading and the mark
// of a citation with no entry.
inline constexpr std::string_view HEADING_STYLE = "Heading1";
inline constexpr std::string_view MISSING_CITATION_STYLE = "MissingCitation";

// Documents with the folder their images are resolved against.
using DocumentList = std::vector<std::pair<velmora::Pandoc, std::string>>;

// One document: citations rendered in `citation_style` when it is given, with
// the bibliographies "references.bib" and "references.json" of `directory`.
// Throws velmora::Failure for an unreadable template or citation style.
ooxpack::documents::Docx write(velmora::Pandoc document, const std::string& directory,
                               const std::optional<std::string>& template_path, bool convert_math,
                               const std::optional<std::string>& citation_style);

// The documents in order, each after a page break but the first.
ooxpack::documents::Docx write_impl(DocumentList documents,
                                    const std::optional<std::string>& template_path,
                                    bool convert_math,
                                    const citer::render::CitationResults& citations);

// Receives each body child of a write once it is converted.
using ChildSink = std::function<void(ooxpack::documents::document::DocumentChild&)>;

// One write fed block by block, as `write_impl` converts its documents: each
// block's body children are handed to the sink at once, so that
// neither the documents nor the model of the whole body need to be held.
// Throws velmora::Failure for an unreadable template.
class Writer {
 public:
  Writer(const std::optional<std::string>& template_path, bool convert_math,
         const citer::render::CitationResults& citations, ChildSink sink);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Starts the next document, whose images are resolved against `base_dir`:
  // every document but the first starts after a page break.
  void start_document(const std::string& base_dir);
  // Converts one top-level block of the current document.
  void add(const velmora::Block& block);
  // Appends the bibliography and prints the citation warnings; the model
  // returned holds the footnotes and lists of the write, its body is what the
  // sink received.
  ooxpack::documents::Docx finish() &&;

 private:
  void emit(ooxpack::documents::document::DocumentChild child);

  ooxpack::documents::Docx docx_;
  StyleMapping style_mapping_;
  const citer::render::CitationResults& citations_;
  bool convert_math_;
  std::string base_dir_;
  std::vector<ooxpack::documents::elements::footnote::Footnote> footnotes_;
  std::vector<std::string> image_sources_;
  std::uint64_t checkbox_id_ = 0;
  HeadingBookmarks heading_bookmarks_;
  ListInstances lists_;
  ConvertContext context_;
  bool after_table_ = false;
  std::size_t documents_ = 0;
  ChildSink sink_;
};

// One document written as `write` writes it, straight into a built package:
// each block is written into the document part as soon as it is converted,
// and the part waits for the ZIP writer in the package's spool.
ooxpack::documents::xml_docx::XMLDocx write_package(
    velmora::Pandoc document, const std::string& directory,
    const std::optional<std::string>& template_path, bool convert_math,
    const std::optional<std::string>& citation_style);

// Markdown text written as `write_package` writes its parsed document when no
// citation style is given, parsed and written block by block: each top-level
// block is converted and written into the package as soon as the parser gives
// it, so that the document is never held whole. `observe` sees each block
// before it is written.
ooxpack::documents::xml_docx::XMLDocx write_markdown_package(
    std::string_view text, bool preserve_html, const std::string& directory,
    const std::optional<std::string>& template_path, bool convert_math,
    const std::function<void(const velmora::Block&)>& observe);

// The bibliography files of a folder that exist, ".bib" before ".json".
std::vector<std::string> bibliography_files(const std::string& directory);

}  // namespace mirvel::writer
