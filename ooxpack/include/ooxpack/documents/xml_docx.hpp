#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ooxpack/documents/doc_props.hpp"
#include "ooxpack/spool.hpp"

namespace ooxpack::documents::xml_docx {

// A built package: the bytes of every part and the media files, ready to be
// stored by the ZIP writer.
struct XMLDocx {
  std::string content_type;  // [Content_Types].xml
  std::string rels;          // _rels/.rels
  doc_props::XMLDocProps doc_props;
  std::string styles;    // word/styles.xml
  std::string document;  // word/document.xml, unless spooled
  // word/document.xml instead of `document`, when it was written to a spool.
  std::optional<spool::Spool> document_spool;
  std::string comments;       // word/comments.xml
  std::string document_rels;  // word/_rels/document.xml.rels, unless spooled
  // word/_rels/document.xml.rels instead of `document_rels`, when it was
  // written to a spool.
  std::optional<spool::Spool> document_rels_spool;
  std::string settings;    // word/settings.xml
  std::string font_table;  // word/fontTable.xml
  std::string numberings;  // word/numbering.xml, unless spooled
  // word/numbering.xml instead of `numberings`, when it was written to a spool.
  std::optional<spool::Spool> numberings_spool;
  // (media file name, file bytes), stored under word/media/ in this order.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> media;
  std::string footnotes;  // word/footnotes.xml, unless spooled
  // word/footnotes.xml instead of `footnotes`, when it was written to a spool.
  std::optional<spool::Spool> footnotes_spool;
  std::optional<std::string> footnote_rels;  // word/_rels/footnotes.xml.rels
  std::string endnotes;                      // word/endnotes.xml
  std::optional<std::string> theme;          // word/theme/theme1.xml
};

}  // namespace ooxpack::documents::xml_docx
