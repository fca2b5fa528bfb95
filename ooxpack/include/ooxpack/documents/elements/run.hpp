#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ooxpack/documents/elements/br.hpp"
#include "ooxpack/documents/elements/delete_text.hpp"
#include "ooxpack/documents/elements/drawing.hpp"
#include "ooxpack/documents/elements/endnote_reference.hpp"
#include "ooxpack/documents/elements/footnote_reference.hpp"
#include "ooxpack/documents/elements/run_fonts.hpp"
#include "ooxpack/documents/elements/run_property.hpp"
#include "ooxpack/documents/elements/tab.hpp"
#include "ooxpack/documents/elements/text.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run {

// One piece of a run's content.
struct RunChild
    : std::variant<text::Text, delete_text::DeleteText, tab::Tab, br::Break, drawing::Drawing,
                   footnote_reference::FootnoteReference, endnote_reference::EndnoteReference> {
  using variant::variant;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// The one layout of a run: `<w:r>`, the properties (always written, so a run
// is never empty), what `write_content` writes, `</w:r>`. Runs built as
// `Run` and runs laid out straight as bytes are both written by it.
template <typename WriteContent>
void write_run(xml_builder::Buffer& out, const run_property::RunFormat& format,
               WriteContent&& write_content) {
  out.append("<w:r>");
  format.write_into(out);
  write_content(out);
  out.append("</w:r>");
}

// A run of text, breaks, drawings and note references with one formatting.
struct Run {
  run_property::RunProperty run_property;
  std::vector<RunChild> children;

  Run add_text(std::string_view text) &&;
  Run add_drawing(drawing::Drawing drawing) &&;
  Run add_break(br::BreakType type) &&;
  Run add_footnote_reference(std::uint64_t id) &&;
  Run style(std::string_view id) &&;
  Run vert_align(std::string_view alignment) &&;
  Run run_fonts(run_fonts::RunFonts fonts) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Run&, const Run&) = default;
};

}  // namespace ooxpack::documents::elements::run
