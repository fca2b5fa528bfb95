#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/reader/read_zip.hpp"

namespace ooxpack::reader::document_rels {

// Relationship types the package read follows.
inline constexpr std::string_view OFFICE_DOCUMENT_TYPE =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view STYLES_TYPE =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view NUMBERING_TYPE =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr std::string_view FOOTNOTES_TYPE =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr std::string_view ENDNOTES_TYPE =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";

// The relationship type under its transitional name: a type of the strict
// conformance ("http://purl.oclc.org/ooxml/officeDocument/relationships/...")
// is read as its transitional twin; every other type stays as it is.
std::string transitional_type(std::string_view type);

// The main document's relationships: type to the path of its target part;
// of several relationships of one type, the last read wins.
struct ReadDocumentRels {
  std::map<std::string, std::string, std::less<>> rels;

  std::optional<std::string> find_target_path(std::string_view type) const;
};

// The relationships part of a part: "word/document.xml" gives
// "word/_rels/document.xml.rels". A path without a file name fails with
// DocumentRelsNotFoundError.
std::string find_rels_filename(std::string_view path);

// Reads the main document's relationships part and maps each type to its
// target, joined to the main document's folder; an empty map when the
// package has no such part.
ReadDocumentRels read_document_rels(read_zip::Archive& archive, std::string_view main_path);

}  // namespace ooxpack::reader::document_rels
