#pragma once

// The state of one DOCX-to-Pandoc conversion.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvel/inline_text.hpp"
#include "ooxpack/documents.hpp"
#include "velmora/ast.hpp"
#include "velmora/visitor.hpp"

namespace mirvel::reader {

namespace el = ooxpack::documents::elements;

// Everything one conversion reads and gathers. The references point into the
// document model, which the caller keeps alive for the whole conversion.
class ReadContext : public velmora::visitor::MutVisitor {
 public:
  ReadContext(const ooxpack::documents::Docx& docx, std::string_view media_dir,
              std::string_view media_url, bool write_media, bool convert_math);

  std::string_view media_dir;
  std::string_view media_url;
  const ooxpack::documents::footnotes::Footnotes& footnotes;
  const ooxpack::documents::endnotes::Endnotes& endnotes;
  const ooxpack::documents::numberings::Numberings& numberings;
  const ooxpack::documents::styles::Styles& styles;
  // Bookmark name -> heading id; the heading ids handed out, so that a
  // numbered id never repeats one.
  std::map<std::string, std::string> bookmark_ids;
  inline_text::HeadingIds heading_ids;
  // Whether a link to a place in the document ("#...") was made: without
  // one, there is no link to rewrite and the document is not walked.
  bool internal_links = false;
  bool write_media;
  // Hands its second argument the bytes of the package entry named, piece
  // by piece: the road to the bytes of a picture that names its entry
  // instead of holding them (el::pic::Pic::part).
  std::function<void(const std::string&, const std::function<void(std::string_view)>&)> read_part;
  std::vector<std::string> images;
  // The media files this conversion found holding their picture, or wrote:
  // a picture met again is neither compared nor written again.
  std::set<std::string> media_in_place;
  bool convert_math;
  // Whether texts are normalised to the joined form of their words.
  bool join_words = false;
  // Notes already expanded: a note is converted once, so that notes that
  // reference themselves, directly or through others, cannot recurse.
  std::set<std::uint64_t> expanded_footnotes;
  std::set<std::uint64_t> expanded_endnotes;
  // How many notes enclose the paragraph being converted.
  std::uint32_t note_depth = 0;
  // Numbering id -> the number of the last item of a top-level ordered list
  // with that id, over the body and its table cells, so that a list resumed
  // later continues its numbers.
  std::map<std::uint64_t, std::uint64_t> list_counters;

  // The first definition with each id, found in constant time.
  const el::style::Style* find_style(const std::string& style_id) const;
  // The display name of a style of the document, lower-cased: the name the
  // paragraph and character roles are found by. Each is lower-cased once.
  const std::string& role_name(const el::style::Style& style) const;
  // The heading level (1 to 6) of a paragraph style: that of the first style
  // named "heading 1" to "heading 6" on its chain of base styles, itself
  // first; 0 when there is none.
  int heading_level(const el::style::Style& style) const;
  // The first style named "Verbatim Char", the code style; null when the
  // document has none.
  const el::style::Style* code_style() const { return code_style_; }
  const el::numbering::Numbering* find_numbering(std::uint64_t num_id) const;
  const el::abstract_numbering::AbstractNumbering* find_abstract_numbering(
      std::uint64_t abstract_num_id) const;
  // The first level of the definition with the level number.
  const el::level::Level* find_level(const el::abstract_numbering::AbstractNumbering& definition,
                                     std::uint64_t ilvl) const;
  const el::footnote::Footnote* find_footnote(std::uint64_t id) const;
  const el::endnote::Endnote* find_endnote(std::uint64_t id) const;

  // Rewrites links to heading bookmarks into links to the heading ids.
  void visit_inline(velmora::Inline& inline_) override;

 private:
  struct LevelEntry {
    const el::abstract_numbering::AbstractNumbering* definition;
    std::uint64_t ilvl;
    const el::level::Level* level;
  };
  static bool level_before(const LevelEntry& a, const LevelEntry& b);
  void index_levels();
  void index_heading_levels();

  std::unordered_map<std::string, const el::style::Style*> styles_by_id_;
  // The role name of each style, in the order of the styles.
  std::vector<std::string> role_names_;
  // The heading level of each style, in the order of the styles.
  std::vector<int> heading_levels_;
  const el::style::Style* code_style_ = nullptr;
  std::unordered_map<std::uint64_t, const el::numbering::Numbering*> numberings_by_id_;
  std::unordered_map<std::uint64_t, const el::abstract_numbering::AbstractNumbering*>
      abstract_numberings_by_id_;
  // The first level of each number in each definition, sorted by definition
  // and number: one array, searched by halves.
  std::vector<LevelEntry> levels_;
  std::unordered_map<std::uint64_t, const el::footnote::Footnote*> footnotes_by_id_;
  std::unordered_map<std::uint64_t, const el::endnote::Endnote*> endnotes_by_id_;
};

}  // namespace mirvel::reader
