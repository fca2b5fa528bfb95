#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/run_fonts.hpp"

namespace ooxpack::documents::elements::run_property {

// The formatting of a run; every property absent (or false) by default.
// `color` and `style` are read with their getters and set with the chained
// setters of the same name; the other fields are plain.
class RunProperty {
 public:
  std::optional<std::uint64_t> sz;     // half-points
  std::optional<std::uint64_t> sz_cs;  // complex-script size, half-points
  std::optional<std::string> highlight;
  std::optional<std::string> underline;
  std::optional<std::string> vert_align;  // "superscript" or "subscript"
  std::optional<run_fonts::RunFonts> run_fonts;
  bool bold_cs = false;
  bool italic_cs = false;
  bool vanish = false;
  bool web_hidden = false;  // read from packages, never written
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strike;
  std::optional<bool> rtl;

  const std::optional<std::string>& color() const { return color_; }
  const std::optional<std::string>& style() const { return style_; }
  RunProperty color(std::string_view value) &&;
  RunProperty style(std::string_view id) &&;

  std::string build() const;
  friend bool operator==(const RunProperty&, const RunProperty&) = default;

 private:
  std::optional<std::string> color_;
  std::optional<std::string> style_;
};

}  // namespace ooxpack::documents::elements::run_property
