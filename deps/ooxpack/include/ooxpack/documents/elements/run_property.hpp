#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/run_fonts.hpp"
#include "ooxpack/types/optional_box.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property {

using types::optional_box::OptionalBox;

// The formatting of a run; every property absent (or false) by default.
// `color` and `style` are read with their getters and set with the chained
// setters of the same name; the other fields are plain.
class RunProperty {
 public:
  std::optional<std::uint64_t> sz;     // half-points
  std::optional<std::uint64_t> sz_cs;  // complex-script size, half-points
  OptionalBox<std::string> highlight;
  OptionalBox<std::string> underline;
  OptionalBox<std::string> vert_align;  // "superscript" or "subscript"
  OptionalBox<run_fonts::RunFonts> run_fonts;
  bool bold_cs = false;
  bool italic_cs = false;
  bool vanish = false;
  bool web_hidden = false;  // read from packages, never written
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strike;
  std::optional<bool> rtl;

  const OptionalBox<std::string>& color() const { return color_; }
  const OptionalBox<std::string>& style() const { return style_; }
  RunProperty color(std::string_view value) &&;
  RunProperty style(std::string_view id) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const RunProperty&, const RunProperty&) = default;

 private:
  OptionalBox<std::string> color_;
  OptionalBox<std::string> style_;
};

}  // namespace ooxpack::documents::elements::run_property
