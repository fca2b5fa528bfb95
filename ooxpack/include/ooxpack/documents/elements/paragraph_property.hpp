#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/indent.hpp"
#include "ooxpack/documents/elements/numbering_property.hpp"
#include "ooxpack/documents/elements/paragraph_borders.hpp"
#include "ooxpack/documents/elements/run_property.hpp"
#include "ooxpack/documents/elements/shading.hpp"
#include "ooxpack/documents/elements/spacing.hpp"
#include "ooxpack/types/alignment_type.hpp"
#include "ooxpack/types/optional_box.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property {

using types::optional_box::OptionalBox;

// The properties of a paragraph; every field absent (or false) by default.
// `style` and `align` are read with their getters and set with the chained
// setters of the same name; the other fields are plain.
class ParagraphProperty {
 public:
  OptionalBox<run_property::RunProperty> run_property;  // of the paragraph mark
  std::optional<numbering_property::NumberingProperty> numbering_property;
  OptionalBox<shading::Shading> shading;
  OptionalBox<paragraph_borders::ParagraphBorders> borders;
  OptionalBox<indent::Indent> indent;
  std::optional<spacing::Spacing> spacing;
  bool contextual_spacing = false;
  std::optional<bool> bidi;
  // The vertical alignment of the characters in a line: "auto", "baseline",
  // "top", "center" or "bottom", as written.
  OptionalBox<std::string> text_alignment;

  const OptionalBox<std::string>& style() const { return style_; }
  // The alignment's word, when there is one.
  std::optional<std::string_view> align() const {
    if (!align_) return std::nullopt;
    return types::alignment_type::word(*align_);
  }
  ParagraphProperty style(std::string_view id) &&;
  ParagraphProperty align(types::alignment_type::AlignmentType type) &&;
  ParagraphProperty set_borders(paragraph_borders::ParagraphBorders value) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const ParagraphProperty&, const ParagraphProperty&) = default;

 private:
  OptionalBox<std::string> style_;
  // Kept as the enumeration, which every alignment is set as: a word would
  // cost an allocation for every aligned table cell.
  std::optional<types::alignment_type::AlignmentType> align_;
};

}  // namespace ooxpack::documents::elements::paragraph_property
