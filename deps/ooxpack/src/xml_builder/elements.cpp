// WordprocessingML element writers: styles, document defaults, sections,
// settings, fonts, revisions, comments, notes and numbering.
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {

// ---- body, runs, styles, document defaults ----

XMLBuilder XMLBuilder::open_body() && {
  return std::move(*this).open("w:body");
}
XMLBuilder XMLBuilder::open_run() && {
  return std::move(*this).open("w:r");
}
XMLBuilder XMLBuilder::open_style(types::style_type::StyleType type, std::string_view id) && {
  return std::move(*this).open("w:style",
                               {{"w:type", types::style_type::word(type)}, {"w:styleId", id}});
}
XMLBuilder XMLBuilder::open_doc_defaults() && {
  return std::move(*this).open("w:docDefaults");
}
XMLBuilder XMLBuilder::open_run_property_default() && {
  return std::move(*this).open("w:rPrDefault");
}
XMLBuilder XMLBuilder::open_paragraph_property_default() && {
  return std::move(*this).open("w:pPrDefault");
}

// ---- sections, settings, fonts ----

XMLBuilder XMLBuilder::open_section_property() && {
  return std::move(*this).open("w:sectPr");
}
XMLBuilder XMLBuilder::columns(std::string_view space) && {
  return std::move(*this).element("w:cols", {{"w:space", space}});
}
XMLBuilder XMLBuilder::document_grid(std::string_view type, std::string_view line_pitch) && {
  return std::move(*this).element("w:docGrid", {{"w:type", type}, {"w:linePitch", line_pitch}});
}
XMLBuilder XMLBuilder::open_font(std::string_view name) && {
  return std::move(*this).open("w:font", {{"w:name", name}});
}
XMLBuilder XMLBuilder::charset(std::string_view value) && {
  return std::move(*this).element("w:charset", {{"w:val", value}});
}
XMLBuilder XMLBuilder::family(std::string_view value) && {
  return std::move(*this).element("w:family", {{"w:val", value}});
}
XMLBuilder XMLBuilder::pitch(std::string_view value) && {
  return std::move(*this).element("w:pitch", {{"w:val", value}});
}

// ---- revisions, comments, notes ----

XMLBuilder XMLBuilder::open_insert(std::string_view id, std::string_view author,
                                   std::string_view date) && {
  return std::move(*this).open("w:ins", {{"w:id", id}, {"w:author", author}, {"w:date", date}});
}
XMLBuilder XMLBuilder::open_delete(std::string_view id, std::string_view author,
                                   std::string_view date) && {
  return std::move(*this).open("w:del", {{"w:id", id}, {"w:author", author}, {"w:date", date}});
}
XMLBuilder XMLBuilder::comment_range_end(std::string_view id) && {
  return std::move(*this).element("w:commentRangeEnd", {{"w:id", id}});
}
XMLBuilder XMLBuilder::comment_reference(std::string_view id) && {
  return std::move(*this).element("w:commentReference", {{"w:id", id}});
}
XMLBuilder XMLBuilder::open_comment(std::string_view id, std::string_view author,
                                    std::string_view date, std::string_view initials) && {
  return std::move(*this).open(
      "w:comment",
      {{"w:id", id}, {"w:author", author}, {"w:date", date}, {"w:initials", initials}});
}
XMLBuilder XMLBuilder::open_drawing() && {
  return std::move(*this).open("w:drawing");
}
XMLBuilder XMLBuilder::open_endnote(std::string_view id) && {
  return std::move(*this).open("w:endnote", {{"w:id", id}});
}

// ---- numbering ----

XMLBuilder XMLBuilder::open_abstract_num(std::string_view id) && {
  return std::move(*this).open("w:abstractNum", {{"w:abstractNumId", id}});
}
XMLBuilder XMLBuilder::multilevel_type(std::string_view value) && {
  return std::move(*this).element("w:multiLevelType", {{"w:val", value}});
}
XMLBuilder XMLBuilder::open_level(std::string_view level) && {
  return std::move(*this).open("w:lvl", {{"w:ilvl", level}});
}
XMLBuilder XMLBuilder::level_suffix(std::string_view value) && {
  return std::move(*this).element("w:suff", {{"w:val", value}});
}

}  // namespace ooxpack::xml_builder
