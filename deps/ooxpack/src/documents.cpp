#include "ooxpack/documents.hpp"

#include <functional>

namespace ooxpack::documents {

using elements::drawing::Drawing;
using elements::hyperlink::Hyperlink;
using elements::paragraph::Paragraph;

namespace {

// Calls `visit` for every paragraph of the table's cells, row by row.
void for_each_cell_paragraph(elements::table::Table& table,
                             const std::function<void(Paragraph&)>& visit) {
  for (auto& row : table.rows) {
    for (auto& cell : row.cells) {
      // A cell holds paragraphs only; a further kind of content must be
      // walked here too, which the visit below enforces by not compiling.
      for (auto& content : cell.children) {
        std::visit([&](Paragraph& paragraph) { visit(paragraph); }, content);
      }
    }
  }
}

// Calls `visit` for every paragraph of the body, descending into the cells
// of tables where they stand.
void for_each_body_paragraph(document::Document& body,
                             const std::function<void(Paragraph&)>& visit) {
  for (document::DocumentChild& child : body.children) {
    if (auto* paragraph = std::get_if<Paragraph>(&child)) {
      visit(*paragraph);
    } else {
      for_each_cell_paragraph(std::get<elements::table::Table>(child), visit);
    }
  }
}

// Calls `visit` for every drawing of the paragraph: in its runs and in the
// runs of its hyperlinks, tracked insertions and deletions and content
// controls, so that no picture escapes numbering and its relationship.
void for_each_drawing(Paragraph& paragraph, const std::function<void(Drawing&)>& visit) {
  auto visit_run = [&](elements::run::Run& run) {
    for (auto& child : run.children) {
      if (auto* drawing = std::get_if<Drawing>(&child)) visit(*drawing);
    }
  };
  for (auto& child : paragraph.children) {
    if (auto* run = std::get_if<elements::run::Run>(&child)) visit_run(*run);
    if (auto* link = std::get_if<Hyperlink>(&child)) {
      for (auto& run : link->children) visit_run(run);
    }
    if (auto* insertion = std::get_if<elements::insert::Insert>(&child)) visit_run(insertion->run);
    if (auto* deletion = std::get_if<elements::delete_::Delete>(&child)) visit_run(deletion->run);
    if (auto* control = std::get_if<elements::structured_data_tag::StructuredDataTag>(&child)) {
      for (auto& run : control->children) visit_run(run);
    }
  }
}

using ImageList = std::vector<std::pair<std::uint64_t, std::string>>;

// Numbers pictures with one count across the parts of the package, so that
// every media file name is unique: each picture gets its id and media file
// name, is listed in the image list of the part it stands in, and its bytes
// move into the media.
class PictureNumbering {
 public:
  explicit PictureNumbering(xml_docx::XMLDocx& out) : out_(out) {}

  void number(Paragraph& paragraph, ImageList& images) {
    for_each_drawing(paragraph, [&](Drawing& drawing) {
      if (!drawing.drawing_data) return;
      auto* picture = std::get_if<elements::pic::Pic>(&*drawing.drawing_data);
      if (picture == nullptr) return;
      picture->id = next_;
      std::string media_name = "image" + std::to_string(next_) + "." + picture->extension;
      images.emplace_back(next_, media_name);
      extensions_.push_back(picture->extension);
      out_.media.emplace_back(std::move(media_name), std::move(picture->image));
      picture->image.clear();
      ++next_;
    });
  }

  const std::vector<std::string>& extensions() const { return extensions_; }

 private:
  xml_docx::XMLDocx& out_;
  std::vector<std::string> extensions_;
  std::uint64_t next_ = 1;
};

using HyperlinkList = std::vector<std::pair<std::string, std::string>>;

// Gives each external hyperlink of the paragraph the next relationship id and
// clears the id of internal ones.
void relate_hyperlinks(Paragraph& paragraph, std::uint64_t& counter, HyperlinkList& list,
                       bool mark_drawings) {
  for (auto& child : paragraph.children) {
    auto* link = std::get_if<Hyperlink>(&child);
    if (link == nullptr) continue;
    if (!link->target) {
      link->rid.reset();
      continue;
    }
    const std::string id = "rIdHyperlink" + std::to_string(counter++);
    link->rid = id;
    list.emplace_back(id, *link->target);
    if (!mark_drawings) continue;
    for (auto& run : link->children) {
      for (auto& run_child : run.children) {
        if (auto* drawing = std::get_if<Drawing>(&run_child)) drawing->hyperlink_id = id;
      }
    }
  }
}

}  // namespace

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

void Docx::update_comments() {
  std::vector<elements::comment::Comment> gathered;
  for_each_body_paragraph(document_, [&](Paragraph& paragraph) {
    for (const auto& child : paragraph.children) {
      if (const auto* start =
              std::get_if<elements::comment_range_start::CommentRangeStart>(&child)) {
        gathered.push_back(start->comment());
      }
    }
  });
  if (!gathered.empty()) document_rels.has_comments = true;
  comments.comments = std::move(gathered);
}

xml_docx::XMLDocx Docx::build() & {
  return build_package(false);
}

xml_docx::XMLDocx Docx::build() && {
  return build_package(true);
}

xml_docx::XMLDocx Docx::build_package(bool release_body) {
  update_comments();

  xml_docx::XMLDocx out;
  PictureNumbering pictures(out);
  ImageList images;
  for_each_body_paragraph(document_,
                          [&](Paragraph& paragraph) { pictures.number(paragraph, images); });
  // Pictures of the footnotes follow those of the body and are related from
  // the footnotes part.
  ImageList footnote_images;
  for (auto& note : footnotes_.footnotes) {
    for (auto& paragraph : note.children) pictures.number(paragraph, footnote_images);
  }

  HyperlinkList hyperlinks;
  std::uint64_t link_number = 1;
  for_each_body_paragraph(document_, [&](Paragraph& paragraph) {
    relate_hyperlinks(paragraph, link_number, hyperlinks, true);
  });
  document_rels.images = std::move(images);
  document_rels.hyperlinks = std::move(hyperlinks);
  document_rels.has_theme = theme.has_value();

  HyperlinkList footnote_links;
  std::uint64_t footnote_link_number = 1;
  for (auto& note : footnotes_.footnotes) {
    for (auto& paragraph : note.children) {
      relate_hyperlinks(paragraph, footnote_link_number, footnote_links, false);
    }
  }
  if (!footnote_links.empty() || !footnote_images.empty()) {
    footnote_rels = document_rels::DocumentRels{std::move(footnote_images),
                                                std::move(footnote_links), false, true};
  }
  if (footnote_rels) footnote_rels->has_theme = theme.has_value();

  // Without a theme part, its content type and relationship are left out.
  content_types::ContentTypes types = content_types;
  if (!theme) types.types.erase("/word/theme/theme1.xml");
  out.content_type = types.build(pictures.extensions());
  out.rels = rels.build();
  out.doc_props = doc_props.build();
  out.styles = styles_.build();
  out.document = release_body ? document_.build_releasing() : document_.build();
  out.comments = comments.build();
  out.document_rels = document_rels.build();
  out.settings = settings.build();
  out.font_table = font_table.build();
  out.numberings = numberings_.build();
  out.footnotes = footnotes_.build();
  if (footnote_rels) out.footnote_rels = footnote_rels->build();
  out.endnotes = endnotes_.build();
  out.theme = theme;
  return out;
}

}  // namespace ooxpack::documents
