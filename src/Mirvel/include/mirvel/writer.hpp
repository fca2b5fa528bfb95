#pragma once

// Pandoc documents to one DOCX model on a reference document: the user's
// template or the built-in one. The styles and theme of the reference are
// kept; its body, notes and list definitions are replaced by the converted
// documents, their footnotes and the lists they number.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mirvel/citer/render.hpp"
#include "ooxpack/documents.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::writer {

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

// The bibliography files of a folder that exist, ".bib" before ".json".
std::vector<std::string> bibliography_files(const std::string& directory);

}  // namespace mirvel::writer
