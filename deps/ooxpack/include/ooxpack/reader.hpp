#pragma once

#include <string_view>
#include <variant>

#include "ooxpack/documents.hpp"
#include "ooxpack/reader/errors.hpp"
#include "ooxpack/reader/read_zip.hpp"

namespace ooxpack::reader {

using ReadResult = std::variant<documents::Docx, errors::ReaderError>;

// Reads a whole .docx package held in memory into the model: the main
// document found through the package relationships, its styles, numbering,
// footnotes and endnotes, the targets of its hyperlinks and the pictures of
// its body resolved through its relationships, and the theme text. Returns
// the ReaderError of a structural failure (its text form follows "Failed to
// parse DOCX: " in the library's messages).
//
// A hyperlink or picture of the body whose relationship is missing ends the
// read with velmora::Failure, "hyperlink target missing in rels" or "image
// missing in rels". Picture targets outside the package (a URI such as
// "https:" or "file:") stay unresolved: nothing is fetched and the local disk
// is never read.
ReadResult read_docx(std::string_view bytes);
// The same with other limits on what the archive may inflate.
ReadResult read_docx(std::string_view bytes, const read_zip::Limits& limits);

}  // namespace ooxpack::reader
