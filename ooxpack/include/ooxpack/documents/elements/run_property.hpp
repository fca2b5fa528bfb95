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

// The formatting of a run as it is written, each property held by value or
// viewed: what a `RunProperty` holds, and what a writer that lays runs out
// straight as bytes knows without building one. Every property absent (or
// false) by default.
struct RunFormat {
  std::optional<std::string_view> style;
  const run_fonts::RunFonts* run_fonts = nullptr;
  std::optional<bool> bold;
  bool bold_cs = false;
  std::optional<bool> italic;
  bool italic_cs = false;
  std::optional<bool> strike;
  bool vanish = false;
  std::optional<std::string_view> color;
  std::optional<std::uint64_t> sz;
  std::optional<std::uint64_t> sz_cs;
  std::optional<std::string_view> highlight;
  std::optional<std::string_view> underline;
  std::optional<std::string_view> vert_align;
  std::optional<bool> rtl;

  // `w:rPr` with the properties in the schema's order; the one layout of a
  // run's properties.
  void write_into(xml_builder::Buffer& out) const;
};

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
  // Whether the run is complex-script text (w:cs), read from packages, never
  // written: such a run, as a right-to-left one, shows its complex-script
  // bold and italic.
  bool complex_script = false;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strike;
  std::optional<bool> rtl;

  const OptionalBox<std::string>& color() const { return color_; }
  const OptionalBox<std::string>& style() const { return style_; }
  RunProperty color(std::string_view value) &&;
  RunProperty style(std::string_view id) &&;

  // The properties as they are written, viewing this one's texts.
  RunFormat format() const;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const RunProperty&, const RunProperty&) = default;

 private:
  OptionalBox<std::string> color_;
  OptionalBox<std::string> style_;
};

}  // namespace ooxpack::documents::elements::run_property
