#pragma once

#include <functional>
#include <string_view>

#include "ooxpack/documents/document.hpp"
#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::document {

// Reads the main document part: every paragraph and table, wherever it stands
// inside the body, in document order. The section properties are not read;
// the document keeps the default ones.
documents::document::Document from_xml(std::string_view bytes);

using AddBlock = std::function<void(documents::document::DocumentChild)>;
// How the runs of a paragraph are kept: each as written, or joined to the run
// before it where both have one format (for a reader that converts the blocks
// and needs no more than their content).
enum class Runs { AsWritten, Joined };
// Reads the main document part from its pieces as from_xml does, handing each
// block to `add` as soon as it is read instead of keeping it. With `pieces`,
// a long paragraph of the body goes there in pieces first, as
// paragraph::read hands them on; with `cells`, the paragraphs of tables go
// there as they are read, their tables handed to `add` without their content.
void read_each(xml_reader::EventReader::Source source, const AddBlock& add,
               Runs runs = Runs::AsWritten, const paragraph::AddPiece* pieces = nullptr,
               const paragraph::CellParagraphs* cells = nullptr);

}  // namespace ooxpack::reader::document
