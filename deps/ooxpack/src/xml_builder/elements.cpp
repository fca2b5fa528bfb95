// WordprocessingML element writers: styles, document defaults, sections,
// settings, fonts, revisions, comments, notes and numbering.
#include <charconv>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {
namespace {

using types::style_type::StyleType;

template <typename Integer>
std::string dec(Integer value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace

// ---- body, runs, styles, document defaults ----

XMLBuilder XMLBuilder::open_body() && {
  return std::move(*this).open("w:body");
}
XMLBuilder XMLBuilder::open_run() && {
  return std::move(*this).open("w:r");
}
XMLBuilder XMLBuilder::open_style(StyleType type, std::string_view id) && {
  return std::move(*this).open("w:style",
                               {{"w:type", types::style_type::word(type)}, {"w:styleId", id}});
}
XMLBuilder XMLBuilder::name(std::string_view value) && {
  return std::move(*this).element("w:name", {{"w:val", value}});
}
XMLBuilder XMLBuilder::based_on(std::string_view value) && {
  return std::move(*this).element("w:basedOn", {{"w:val", value}});
}
XMLBuilder XMLBuilder::next(std::string_view value) && {
  return std::move(*this).element("w:next", {{"w:val", value}});
}
XMLBuilder XMLBuilder::q_format() && {
  return std::move(*this).element("w:qFormat");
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
XMLBuilder XMLBuilder::page_size(std::string_view w, std::string_view h) && {
  return std::move(*this).element("w:pgSz", {{"w:w", w}, {"w:h", h}});
}
XMLBuilder XMLBuilder::page_margin(std::string_view top, std::string_view right,
                                   std::string_view bottom, std::string_view left,
                                   std::string_view header, std::string_view footer,
                                   std::string_view gutter) && {
  return std::move(*this).element("w:pgMar", {{"w:top", top},
                                              {"w:right", right},
                                              {"w:bottom", bottom},
                                              {"w:left", left},
                                              {"w:header", header},
                                              {"w:footer", footer},
                                              {"w:gutter", gutter}});
}
XMLBuilder XMLBuilder::columns(std::string_view space) && {
  return std::move(*this).element("w:cols", {{"w:space", space}});
}
XMLBuilder XMLBuilder::document_grid(std::string_view type, std::string_view line_pitch) && {
  return std::move(*this).element("w:docGrid", {{"w:type", type}, {"w:linePitch", line_pitch}});
}
XMLBuilder XMLBuilder::zoom(std::string_view percent) && {
  return std::move(*this).element("w:zoom", {{"w:percent", percent}});
}
XMLBuilder XMLBuilder::default_tab_stop(std::uint64_t value) && {
  return std::move(*this).element("w:defaultTabStop", {{"w:val", dec(value)}});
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
XMLBuilder XMLBuilder::comment_range_start(std::string_view id) && {
  return std::move(*this).element("w:commentRangeStart", {{"w:id", id}});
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
XMLBuilder XMLBuilder::start(std::uint64_t value) && {
  return std::move(*this).element("w:start", {{"w:val", dec(value)}});
}
XMLBuilder XMLBuilder::number_format(std::string_view value) && {
  return std::move(*this).element("w:numFmt", {{"w:val", value}});
}
XMLBuilder XMLBuilder::level_text(std::string_view value) && {
  return std::move(*this).element("w:lvlText", {{"w:val", value}});
}
XMLBuilder XMLBuilder::level_justification(std::string_view value) && {
  return std::move(*this).element("w:lvlJc", {{"w:val", value}});
}
XMLBuilder XMLBuilder::level_suffix(std::string_view value) && {
  return std::move(*this).element("w:suff", {{"w:val", value}});
}

}  // namespace ooxpack::xml_builder
