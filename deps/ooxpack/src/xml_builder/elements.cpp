// WordprocessingML element writers: runs, paragraphs, styles, tables,
// sections, settings, fonts, revisions, bookmarks, comments, notes, content
// controls and numbering.
#include <charconv>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {
namespace {

using types::border_type::BorderType;
using types::special_indent::SpecialIndent;
using types::special_indent::SpecialIndentKind;
using types::style_type::StyleType;
using types::width_type::WidthType;

template <typename Integer>
std::string dec(Integer value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

constexpr std::string_view preserve_word(bool preserve_space) {
  return preserve_space ? "preserve" : "default";
}

}  // namespace

// ---- runs and text ----

XMLBuilder XMLBuilder::open_run() && {
  return std::move(*this).open("w:r");
}
XMLBuilder XMLBuilder::open_run_property() && {
  return std::move(*this).open("w:rPr");
}
XMLBuilder XMLBuilder::open_run_fonts(std::span<const Attribute> attributes) && {
  return std::move(*this).open("w:rFonts", attributes);
}
XMLBuilder XMLBuilder::sz(std::uint64_t size) && {
  return std::move(*this).element("w:sz", {{"w:val", dec(size)}});
}
XMLBuilder XMLBuilder::sz_cs(std::uint64_t size) && {
  return std::move(*this).element("w:szCs", {{"w:val", dec(size)}});
}
XMLBuilder XMLBuilder::b(bool on) && {
  return on ? std::move(*this).element("w:b")
            : std::move(*this).element("w:b", {{"w:val", "false"}});
}
XMLBuilder XMLBuilder::i(bool on) && {
  return on ? std::move(*this).element("w:i")
            : std::move(*this).element("w:i", {{"w:val", "false"}});
}
XMLBuilder XMLBuilder::color(std::string_view value) && {
  return std::move(*this).element("w:color", {{"w:val", value}});
}
XMLBuilder XMLBuilder::vert_align(std::string_view value) && {
  return std::move(*this).element("w:vertAlign", {{"w:val", value}});
}
XMLBuilder XMLBuilder::text(std::string_view text, bool preserve_space) && {
  return std::move(*this).text_element("w:t", {{"xml:space", preserve_word(preserve_space)}}, text);
}
XMLBuilder XMLBuilder::open_hyperlink(std::optional<std::string_view> rid,
                                      std::optional<std::string_view> anchor) && {
  Attribute attributes[2];
  std::size_t count = 0;
  if (rid) attributes[count++] = {"r:id", *rid};
  if (anchor) attributes[count++] = {"w:anchor", *anchor};
  return std::move(*this).open("w:hyperlink", std::span<const Attribute>(attributes, count));
}
XMLBuilder XMLBuilder::math(std::string_view markup) && {
  return std::move(*this).text_element("m:oMath", {}, markup);
}

// ---- paragraphs, styles, document defaults ----

XMLBuilder XMLBuilder::open_body() && {
  return std::move(*this).open("w:body");
}
XMLBuilder XMLBuilder::open_paragraph(std::span<const Attribute> attributes) && {
  return std::move(*this).open("w:p", attributes);
}
XMLBuilder XMLBuilder::open_paragraph_property() && {
  return std::move(*this).open("w:pPr");
}
XMLBuilder XMLBuilder::paragraph_style(std::string_view id) && {
  return std::move(*this).element("w:pStyle", {{"w:val", id}});
}
XMLBuilder XMLBuilder::justification(std::string_view value) && {
  return std::move(*this).element("w:jc", {{"w:val", value}});
}
XMLBuilder XMLBuilder::spacing(std::int32_t before, std::int32_t after) && {
  return std::move(*this).element("w:spacing",
                                  {{"w:before", dec(before)}, {"w:after", dec(after)}});
}
XMLBuilder XMLBuilder::indent(std::optional<std::int32_t> start,
                              std::optional<SpecialIndent> special, std::int32_t end,
                              std::optional<std::int32_t> start_chars) && {
  const std::string left = dec(start.value_or(0));
  const std::string right = dec(end);
  const std::string chars = start_chars ? dec(*start_chars) : std::string();
  const std::string special_value = special ? dec(special->value) : std::string();
  Attribute attributes[4] = {{"w:left", left}, {"w:right", right}};
  std::size_t count = 2;
  if (start_chars) attributes[count++] = {"w:leftChars", chars};
  if (special) {
    const bool hanging = special->kind == SpecialIndentKind::Hanging;
    attributes[count++] = {hanging ? "w:hanging" : "w:firstLine", special_value};
  }
  start_tag("w:ind", std::span<const Attribute>(attributes, count));
  end_tag();
  return std::move(*this);
}
XMLBuilder XMLBuilder::shd(std::optional<std::string_view> val,
                           std::optional<std::string_view> color,
                           std::optional<std::string_view> fill) && {
  Attribute attributes[3];
  std::size_t count = 0;
  if (val) attributes[count++] = {"w:val", *val};
  if (color) attributes[count++] = {"w:color", *color};
  if (fill) attributes[count++] = {"w:fill", *fill};
  start_tag("w:shd", std::span<const Attribute>(attributes, count));
  end_tag();
  return std::move(*this);
}
XMLBuilder XMLBuilder::open_paragraph_borders() && {
  return std::move(*this).open("w:pBdr");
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

// ---- tables ----

XMLBuilder XMLBuilder::open_table() && {
  return std::move(*this).open("w:tbl");
}
XMLBuilder XMLBuilder::open_table_property() && {
  return std::move(*this).open("w:tblPr");
}
XMLBuilder XMLBuilder::open_table_grid() && {
  return std::move(*this).open("w:tblGrid");
}
XMLBuilder XMLBuilder::open_table_row() && {
  return std::move(*this).open("w:tr");
}
XMLBuilder XMLBuilder::open_table_cell() && {
  return std::move(*this).open("w:tc");
}
XMLBuilder XMLBuilder::open_table_cell_margins() && {
  return std::move(*this).open("w:tblCellMar");
}

#define OOXPACK_WIDTH_WRITER(method, element_name)                                       \
  XMLBuilder XMLBuilder::method(std::int32_t width, WidthType type)&& {                  \
    return std::move(*this).element(                                                     \
        element_name, {{"w:w", dec(width)}, {"w:type", types::width_type::word(type)}}); \
  }
OOXPACK_WIDTH_WRITER(table_width, "w:tblW")
OOXPACK_WIDTH_WRITER(table_indent, "w:tblInd")
OOXPACK_WIDTH_WRITER(grid_column, "w:gridCol")
OOXPACK_WIDTH_WRITER(margin_top, "w:top")
OOXPACK_WIDTH_WRITER(margin_left, "w:left")
OOXPACK_WIDTH_WRITER(margin_bottom, "w:bottom")
OOXPACK_WIDTH_WRITER(margin_right, "w:right")
#undef OOXPACK_WIDTH_WRITER

XMLBuilder XMLBuilder::table_look(std::string_view first_row) && {
  return std::move(*this).element("w:tblLook", {{"w:firstRow", first_row}});
}

#define OOXPACK_BORDER_WRITER(method, element_name)                                           \
  XMLBuilder XMLBuilder::method(BorderType type, std::uint64_t size, std::uint64_t space,     \
                                std::string_view color)&& {                                   \
    return std::move(*this).element(element_name, {{"w:val", types::border_type::word(type)}, \
                                                   {"w:sz", dec(size)},                       \
                                                   {"w:space", dec(space)},                   \
                                                   {"w:color", color}});                      \
  }
OOXPACK_BORDER_WRITER(border_top, "w:top")
OOXPACK_BORDER_WRITER(border_inside_v, "w:insideV")
#undef OOXPACK_BORDER_WRITER

// ---- sections, settings, fonts, tabs and breaks ----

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
XMLBuilder XMLBuilder::tab() && {
  return std::move(*this).element("w:tab");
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

// ---- revisions, bookmarks, comments, notes, content controls ----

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
XMLBuilder XMLBuilder::open_footnote(std::string_view id) && {
  return std::move(*this).open("w:footnote", {{"w:id", id}});
}
XMLBuilder XMLBuilder::footnote_ref() && {
  return std::move(*this).element("w:footnoteRef");
}
XMLBuilder XMLBuilder::open_endnote(std::string_view id) && {
  return std::move(*this).open("w:endnote", {{"w:id", id}});
}
XMLBuilder XMLBuilder::checkbox_checked_state(std::string_view value, std::string_view font) && {
  return std::move(*this).element("w14:checkedState", {{"w14:val", value}, {"w14:font", font}});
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
XMLBuilder XMLBuilder::open_num(std::string_view id) && {
  return std::move(*this).open("w:num", {{"w:numId", id}});
}
XMLBuilder XMLBuilder::indent_level(std::uint64_t level) && {
  return std::move(*this).element("w:ilvl", {{"w:val", dec(level)}});
}
XMLBuilder XMLBuilder::num_id(std::uint64_t id) && {
  return std::move(*this).element("w:numId", {{"w:val", dec(id)}});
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
XMLBuilder XMLBuilder::abstract_num_id(std::string_view id) && {
  return std::move(*this).element("w:abstractNumId", {{"w:val", id}});
}
XMLBuilder XMLBuilder::level_suffix(std::string_view value) && {
  return std::move(*this).element("w:suff", {{"w:val", value}});
}
XMLBuilder XMLBuilder::open_level_override(std::string_view level) && {
  return std::move(*this).open("w:lvlOverride", {{"w:ilvl", level}});
}
XMLBuilder XMLBuilder::start_override(std::string_view value) && {
  return std::move(*this).element("w:startOverride", {{"w:val", value}});
}

}  // namespace ooxpack::xml_builder
