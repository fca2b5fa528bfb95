#pragma once

// DOCX to Pandoc: a DOCX model (as the package reader yields it) becomes a
// Pandoc document, its pictures written into a media folder.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mirvel/reader/context.hpp"
#include "mirvel/reader/parts.hpp"
#include "ooxpack/documents.hpp"
#include "ooxpack/reader.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::reader {

// The document of the model: empty metadata, API version 1.20. Pictures are
// written below `media_dir` and referenced under `media_url`; a picture that
// cannot be written or a formula that cannot be read fails the conversion.
velmora::Pandoc read(ooxpack::documents::Docx docx, const std::string& media_dir,
                     const std::string& media_url, bool convert_math);

// The media names `read` would write, in the order the pictures are met;
// nothing is written.
std::vector<std::string> read_images_list(ooxpack::documents::Docx docx,
                                          const std::string& media_dir,
                                          const std::string& media_url);

template <typename T>
using PackageRead = std::variant<T, ooxpack::reader::errors::ReaderError>;

// `read` and `read_images_list` of a package whose body is read block by
// block: each block is converted as soon as it is read, so that the model of
// the whole body is never held. The ReaderError of a body that cannot be
// read.
PackageRead<velmora::Pandoc> read(ooxpack::reader::PackageReader& package,
                                  const std::string& media_dir, const std::string& media_url,
                                  bool convert_math);

// Receives the top-level blocks of a document one by one, in order.
using BlockSink = std::function<void(velmora::Block)>;

// `read` of a package with each top-level block handed to `each` instead of
// gathered into a document, so that a caller that writes the blocks out never
// holds the whole document. Blocks are handed on while the body is still
// being read: after a failure (a ReaderError returned or an exception
// thrown) the caller drops what it has gathered. The metadata, always empty,
// is not handed on.
std::optional<ooxpack::reader::errors::ReaderError> read_each(
    ooxpack::reader::PackageReader& package, const std::string& media_dir,
    const std::string& media_url, bool convert_math, const BlockSink& each);

PackageRead<std::vector<std::string>> read_images_list(ooxpack::reader::PackageReader& package,
                                                       const std::string& media_dir,
                                                       const std::string& media_url);

velmora::Block convert_table(const el::table::Table& table, ReadContext& ctx);
velmora::Blocks convert_table_cell(const el::table_cell::TableCell& cell, ReadContext& ctx);

// The blocks of a footnote or endnote's paragraphs (lists flattened).
velmora::Blocks convert_note(const std::vector<el::paragraph::Paragraph>& paragraphs,
                             ReadContext& ctx);

}  // namespace mirvel::reader
