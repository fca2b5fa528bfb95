#include "ooxpack/documents.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "ooxpack/xml_builder/parts.hpp"
#include "ooxpack/zipper.hpp"
#include "velmora/error.hpp"

namespace ooxpack::documents {

using elements::drawing::Drawing;
using elements::hyperlink::Hyperlink;
using elements::paragraph::Paragraph;
using elements::paragraph::ParagraphChild;

namespace {

template <typename Visit>
void for_each_cell_paragraph(elements::table::Table& table, const Visit& visit);

// Calls `visit` for every paragraph of the row's cells.
template <typename Visit>
void for_each_row_paragraph(elements::table_row::TableRow& row, const Visit& visit) {
  for (auto& cell : row.cells) {
    // A further kind of content must be walked here too, which the visit
    // below enforces by not compiling.
    for (auto& content : cell.children) {
      std::visit(
          [&](auto& held) {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, Paragraph>) {
              visit(held);
            } else {
              static_assert(
                  std::is_same_v<std::decay_t<decltype(held)>, elements::table_cell::NestedTable>);
              for_each_cell_paragraph(*held, visit);
            }
          },
          content);
    }
  }
}

// Calls `visit` for every paragraph of the table's cells, row by row.
template <typename Visit>
void for_each_cell_paragraph(elements::table::Table& table, const Visit& visit) {
  for (auto& row : table.rows) for_each_row_paragraph(row, visit);
}

// Calls `visit` for the paragraph a block is, or for those of its cells.
template <typename Visit>
void for_each_paragraph(document::DocumentChild& child, const Visit& visit) {
  if (auto* paragraph = std::get_if<Paragraph>(&child)) {
    visit(*paragraph);
  } else {
    for_each_cell_paragraph(std::get<elements::table::Table>(child), visit);
  }
}

// Calls `visit` for every drawing of one child of a paragraph: in a run and
// in the runs of a hyperlink, a tracked insertion or deletion and a content
// control, so that no picture escapes numbering and its relationship.
template <typename Visit>
void for_each_drawing(ParagraphChild& child, const Visit& visit) {
  auto visit_run = [&](elements::run::Run& run) {
    for (auto& run_child : run.children) {
      if (auto* drawing = std::get_if<Drawing>(&run_child)) visit(*drawing);
    }
  };
  if (auto* run = std::get_if<elements::run::Run>(&child)) {
    visit_run(*run);
  } else if (auto* link = std::get_if<Hyperlink>(&child)) {
    for (auto& piece : link->children) {
      if (auto* run = std::get_if<elements::run::Run>(&piece)) visit_run(*run);
    }
  } else if (auto* insertion = std::get_if<elements::insert::Insert>(&child)) {
    visit_run(insertion->run);
  } else if (auto* deletion = std::get_if<elements::delete_::Delete>(&child)) {
    visit_run(deletion->run);
  } else if (auto* control =
                 std::get_if<elements::structured_data_tag::StructuredDataTag>(&child)) {
    for (auto& run : control->children) visit_run(run);
  }
}

// Gives an external hyperlink the relationship id of its target (and, when
// `mark_drawings`, its pictures too) and clears the id of an internal one.
void relate_hyperlink(Hyperlink& link, HyperlinkRelations& relations, bool mark_drawings) {
  if (!link.target) {
    link.rid.reset();
    return;
  }
  const std::string id = relations.id_for(*link.target);
  link.rid = id;
  if (!mark_drawings) return;
  for (auto& piece : link.children) {
    auto* run = std::get_if<elements::run::Run>(&piece);
    if (run == nullptr) continue;
    for (auto& run_child : run->children) {
      if (auto* drawing = std::get_if<Drawing>(&run_child)) drawing->hyperlink_id = id;
    }
  }
}

// Calls `visit` with every child of the note's paragraphs.
template <typename Visit>
void for_each_note_part(elements::footnote::Footnote& note, const Visit& visit) {
  for (Paragraph& paragraph : note.children) {
    for (ParagraphChild& part : paragraph.children) visit(part);
  }
}

// Relates the external hyperlinks of a note from the footnotes part.
void relate_note_links(elements::footnote::Footnote& note, HyperlinkRelations& relations) {
  for_each_note_part(note, [&relations](ParagraphChild& part) {
    if (auto* link = std::get_if<Hyperlink>(&part)) relate_hyperlink(*link, relations, false);
  });
}

}  // namespace

namespace {

std::string hyperlink_id(std::size_t index) {
  return "rIdHyperlink" + std::to_string(index + 1);
}

}  // namespace

std::string HyperlinkRelations::id_for(std::string_view target) {
  if (const auto found = index_of_target_.find(target); found != index_of_target_.end()) {
    return hyperlink_id(found->second);
  }
  constexpr std::size_t BLOCK_BYTES = 64 * 1024;
  if (blocks_.empty() || block_size_ - block_used_ < target.size()) {
    block_size_ = std::max(BLOCK_BYTES, target.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  target.copy(at, target.size());
  block_used_ += target.size();
  const std::string_view kept(at, target.size());
  index_of_target_.emplace(kept, targets_.size());
  targets_.push_back(kept);
  return hyperlink_id(targets_.size() - 1);
}

void HyperlinkRelations::for_each(
    const std::function<void(std::string_view id, std::string_view target)>& take) const {
  for (std::size_t i = 0; i < targets_.size(); ++i) take(hyperlink_id(i), targets_[i]);
}

std::vector<std::pair<std::string, std::string>> HyperlinkRelations::take() && {
  std::vector<std::pair<std::string, std::string>> list;
  list.reserve(targets_.size());
  for_each([&list](std::string_view id, std::string_view target) {
    list.emplace_back(std::string(id), std::string(target));
  });
  return list;
}

Docx Docx::document(document::Document part) && {
  document_ = std::move(part);
  return std::move(*this);
}
Docx Docx::styles(styles::Styles part) && {
  styles_ = std::move(part);
  return std::move(*this);
}
Docx Docx::numberings(numberings::Numberings part) && {
  numberings_ = std::move(part);
  return std::move(*this);
}
Docx Docx::footnotes(footnotes::Footnotes part) && {
  footnotes_ = std::move(part);
  return std::move(*this);
}
Docx Docx::endnotes(endnotes::Endnotes part) && {
  endnotes_ = std::move(part);
  return std::move(*this);
}

xml_docx::XMLDocx Docx::build() & {
  return build_package(false);
}

xml_docx::XMLDocx Docx::build() && {
  return build_package(true);
}

// The body goes through the package writer as a streamed body would; the
// released form drops each block once written, so that the model and its XML
// are not held whole together.
xml_docx::XMLDocx Docx::build_package(bool release_body) {
  PackageWriter writer;
  for (document::DocumentChild& child : document_.children) {
    writer.add(child);
    if (release_body) child = document::DocumentChild();
  }
  if (release_body) document_.children = {};
  return std::move(writer).finish(*this);
}

PackageWriter::PackageWriter(DocumentPart where) {
  if (where == DocumentPart::Spooled) {
    spool_.emplace();
    footnotes_spool_.emplace();
  }
  document::Document::open_part(document_);
}

// Each paragraph is prepared in one pass over its children: the comments of
// its range starts gathered, its pictures numbered and its external
// hyperlinks related, each in the children's order.
// Prepares every part of the paragraphs it is given, as the body writes them.
struct PackageWriter::PrepareParts {
  PackageWriter& writer;
  void operator()(Paragraph& paragraph) const {
    for (ParagraphChild& part : paragraph.children) writer.prepare(part);
  }
};

void PackageWriter::add(document::DocumentChild& child) {
  for_each_paragraph(child, PrepareParts{*this});
  document::Document::add_block(document_, child);
  drain_document();
}

void PackageWriter::open_table(const elements::table::Table& table) {
  table.write_start(document_);
  drain_document();
}

void PackageWriter::add_table_row(elements::table_row::TableRow& row) {
  for_each_row_paragraph(row, PrepareParts{*this});
  xml_builder::append_part_child(document_, row);
  drain_document();
}

void PackageWriter::close_table() {
  elements::table::Table::write_end(document_);
  drain_document();
}

void PackageWriter::prepare(ParagraphChild& part) {
  if (const auto* start = std::get_if<elements::comment_range_start::CommentRangeStart>(&part)) {
    comments_.push_back(start->comment());
  }
  for_each_drawing(part, [&](Drawing& drawing) { number_picture(drawing, body_images_); });
  if (auto* link = std::get_if<Hyperlink>(&part)) {
    relate_hyperlink(*link, hyperlinks_, true);
  }
}

// The bytes of Paragraph::write_into, a piece at a time, each checked as
// add_block checks a block's.
void PackageWriter::open_paragraph(
    const elements::paragraph_property::ParagraphProperty& property) {
  document_.append("<w:p>");
  const std::size_t start = document_.size();
  property.write_into(document_);
  xml_builder::check_utf8(document_.view().substr(start));
  drain_document();
}

void PackageWriter::add_to_paragraph(std::vector<ParagraphChild>& children) {
  for (ParagraphChild& part : children) prepare(part);
  const std::size_t start = document_.size();
  for (const ParagraphChild& part : children) part.write_into(document_);
  xml_builder::check_utf8(document_.view().substr(start));
  drain_document();
}

void PackageWriter::close_paragraph() {
  document_.append("</w:p>");
  drain_document();
}

void PackageWriter::add_footnote(elements::footnote::Footnote& note) {
  begin_footnotes();
  bool pictured = !held_footnotes_.empty();
  for_each_note_part(note, [&pictured](ParagraphChild& part) {
    for_each_drawing(part, [&pictured](Drawing&) { pictured = true; });
  });
  if (pictured) {
    held_footnotes_.push_back(std::move(note));
    return;
  }
  relate_note_links(note, footnote_links_);
  xml_builder::append_part_child(footnotes_, note);
  drain_footnotes();
}

void PackageWriter::open_footnote(std::uint64_t id) {
  begin_footnotes();
  open_footnote_.emplace(footnotes_, id);
}

void PackageWriter::add_to_footnote(std::vector<Paragraph>& paragraphs) {
  for (Paragraph& paragraph : paragraphs) {
    for (ParagraphChild& part : paragraph.children) {
      for_each_drawing(part, [](Drawing&) {
        throw std::logic_error("a footnote written as it comes holds a picture");
      });
      if (auto* link = std::get_if<Hyperlink>(&part))
        relate_hyperlink(*link, footnote_links_, false);
    }
    const std::size_t start = footnotes_.size();
    open_footnote_->add(footnotes_, paragraph);
    xml_builder::check_utf8(footnotes_.view().substr(start));
  }
  drain_footnotes();
}

void PackageWriter::close_footnote() {
  open_footnote_->close(footnotes_);
  open_footnote_.reset();
  drain_footnotes();
}

void PackageWriter::begin_footnotes() {
  if (footnotes_content_ == 0) {
    footnotes_content_ = xml_builder::begin_part(footnotes_, xml_builder::PartRoot::Footnotes);
  }
}

// Moves the footnotes part's bytes written so far to the end of its spool.
void PackageWriter::drain_footnotes() {
  if (!footnotes_spool_) return;
  footnotes_spool_->append(footnotes_.view());
  footnotes_.clear();
}

// Moves the document part's bytes written so far to the end of the spool,
// the buffer keeping its capacity, so that a body written block by block
// holds about one block at a time.
void PackageWriter::drain_document() {
  if (!spool_) return;
  spool_->append(document_.view());
  document_.clear();
}

// Gives the drawing's picture the id of the media file that holds its bytes: the
// first picture of a content adds the file (numbered with one count across
// the parts of the package, so every media file name is unique), later ones
// of the same bytes share it. Each id is listed once in the image list of
// every part it stands in. The picture's own bytes are released.
void PackageWriter::number_picture(Drawing& drawing, PartImages& part) {
  if (!drawing.drawing_data) return;
  auto* picture = std::get_if<elements::pic::Pic>(&*drawing.drawing_data);
  if (picture == nullptr) return;
  const std::size_t media = media_index(*picture);
  const std::uint64_t id = media_ids_[media];
  picture->id = id;
  if (part.listed.insert(id).second) part.images.emplace_back(id, out_.media[media].first);
  std::vector<std::uint8_t>().swap(picture->image);
}

void PackageWriter::refuse_pictures(std::size_t room) {
  throw velmora::Failure("The document holds more than " + std::to_string(room) +
                         " distinct pictures: a DOCX package holds at most " +
                         std::to_string(zipper::MAX_ENTRIES) + " parts");
}

// The index in the media of the file holding the picture's bytes, added
// when no file holds them yet.
std::size_t PackageWriter::media_index(elements::pic::Pic& picture) {
  const std::string_view content(reinterpret_cast<const char*>(picture.image.data()),
                                 picture.image.size());
  const std::size_t digest = std::hash<std::string_view>{}(content);
  const auto [first, last] = media_by_digest_.equal_range(digest);
  for (auto it = first; it != last; ++it) {
    if (out_.media[it->second].second == picture.image) return it->second;
  }
  const std::size_t index = out_.media.size();
  // Refused as soon as it is met, not once the whole document is converted,
  // when even a package without a theme and footnote relationships has no
  // room for it; finish() checks the room of the package made.
  if (index == zipper::media_room(false, false)) refuse_pictures(index);
  const std::uint64_t id = next_picture_++;
  out_.media.emplace_back("image" + std::to_string(id) + "." + picture.extension,
                          std::move(picture.image));
  out_.media.back().second.shrink_to_fit();
  media_ids_.push_back(id);
  extensions_.push_back(picture.extension);
  media_by_digest_.emplace(digest, index);
  return index;
}

xml_docx::XMLDocx PackageWriter::finish(Docx& docx) && {
  if (!comments_.empty()) docx.document_rels.has_comments = true;
  docx.comments.comments = std::move(comments_);

  // The notes held follow those written already.
  auto& notes = docx.footnotes().footnotes;
  notes.insert(notes.begin(), std::make_move_iterator(held_footnotes_.begin()),
               std::make_move_iterator(held_footnotes_.end()));
  held_footnotes_.clear();
  // Pictures of the footnotes follow those of the body and are related from
  // the footnotes part.
  PartImages footnote_images;
  for (auto& note : docx.footnotes().footnotes) {
    for_each_note_part(note, [&](ParagraphChild& part) {
      for_each_drawing(part, [&](Drawing& drawing) { number_picture(drawing, footnote_images); });
    });
  }
  docx.document_rels.images = std::move(body_images_.images);
  docx.document_rels.has_theme = docx.theme.has_value();

  // The links of the notes written as they came are related already.
  for (auto& note : docx.footnotes().footnotes) relate_note_links(note, footnote_links_);
  if (!footnote_links_.empty() || !footnote_images.images.empty()) {
    docx.footnote_rels = document_rels::DocumentRels{
        std::move(footnote_images.images), std::move(footnote_links_).take(), false, true};
  }
  if (docx.footnote_rels) docx.footnote_rels->has_theme = docx.theme.has_value();
  const std::size_t room =
      zipper::media_room(docx.theme.has_value(), docx.footnote_rels.has_value());
  if (out_.media.size() > room) refuse_pictures(room);

  // Without a theme part, its content type and relationship are left out.
  content_types::ContentTypes types = docx.content_types;
  if (!docx.theme) types.types.erase("/word/theme/theme1.xml");
  out_.content_type = types.build(extensions_);
  out_.rels = docx.rels.build();
  out_.doc_props = docx.doc_props.build();
  out_.styles = docx.styles().build();
  docx.document().close_part(document_);
  if (spool_) {
    drain_document();
    out_.document_spool = std::move(spool_);
  } else {
    out_.document = std::string(document_.view());
  }
  out_.comments = docx.comments.build();
  finish_document_rels(docx);
  out_.settings = docx.settings.build();
  out_.font_table = docx.font_table.build();
  finish_numbering(docx);
  finish_footnotes(docx);
  if (docx.footnote_rels) out_.footnote_rels = docx.footnote_rels->build();
  out_.endnotes = docx.endnotes().build();
  out_.theme = docx.theme;
  return std::move(out_);
}

// The numbering part, moved to a spool a megabyte at a time once it passes
// one where the document part is spooled: a long document of many lists has
// an instance for each. The instances go once written.
namespace {

// A part written after the body goes into a spool, where the document part
// went into one, once it grows past a megabyte: spool_written moves the
// bytes written so far there, keep_rest the last of them, into the spool or,
// when there is none, into the part's text.
constexpr std::size_t SPOOLED_FROM = std::size_t{1} << 20;

void spool_written(bool spooling, std::optional<spool::Spool>& spool,
                   xml_builder::Buffer& written) {
  if (!spooling || written.size() < SPOOLED_FROM) return;
  if (!spool) spool.emplace();
  spool->append(written.view());
  written.clear();
}

void keep_rest(std::optional<spool::Spool>& spool, const xml_builder::Buffer& rest,
               std::string& whole) {
  if (spool) {
    spool->append(rest.view());
  } else {
    whole = std::string(rest.view());
  }
}

}  // namespace

void PackageWriter::finish_numbering(Docx& docx) {
  xml_builder::Buffer part;
  docx.numberings().write_into(part, [this](xml_builder::Buffer& written) {
    spool_written(out_.document_spool.has_value(), out_.numberings_spool, written);
  });
  std::vector<numberings::Numberings::Restart>().swap(docx.numberings().restarts);
  keep_rest(out_.numberings_spool, part, out_.numberings);
}

// The document's relationships, the hyperlinks' those of the body as they
// were related, written from where their targets are held.
void PackageWriter::finish_document_rels(Docx& docx) {
  xml_builder::Buffer part;
  docx.document_rels.write_into(
      part,
      [this](const document_rels::DocumentRels::Relate& relate) { hyperlinks_.for_each(relate); },
      [this](xml_builder::Buffer& written) {
        spool_written(out_.document_spool.has_value(), out_.document_rels_spool, written);
      });
  hyperlinks_ = HyperlinkRelations();
  keep_rest(out_.document_rels_spool, part, out_.document_rels);
}

// The footnotes part: the notes written as they came, then those of `docx`.
void PackageWriter::finish_footnotes(Docx& docx) {
  if (footnotes_content_ == 0) {
    out_.footnotes = docx.footnotes().build();
    return;
  }
  for (const elements::footnote::Footnote& note : docx.footnotes().footnotes) {
    xml_builder::append_part_child(footnotes_, note);
  }
  xml_builder::end_part(footnotes_, footnotes_content_, xml_builder::PartRoot::Footnotes);
  if (footnotes_spool_) {
    drain_footnotes();
    out_.footnotes_spool = std::move(footnotes_spool_);
  } else {
    out_.footnotes = std::string(footnotes_.view());
  }
}

}  // namespace ooxpack::documents
