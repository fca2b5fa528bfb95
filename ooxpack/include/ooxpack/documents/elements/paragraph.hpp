#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ooxpack/documents/elements/bookmark_end.hpp"
#include "ooxpack/documents/elements/bookmark_start.hpp"
#include "ooxpack/documents/elements/comment_range_end.hpp"
#include "ooxpack/documents/elements/comment_range_start.hpp"
#include "ooxpack/documents/elements/delete.hpp"
#include "ooxpack/documents/elements/hyperlink.hpp"
#include "ooxpack/documents/elements/insert.hpp"
#include "ooxpack/documents/elements/math.hpp"
#include "ooxpack/documents/elements/paragraph_property.hpp"
#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/documents/elements/structured_data_tag.hpp"
#include "ooxpack/documents/elements/written_runs.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph {

// One piece of a paragraph's content. Runs made by a writer come as
// `WrittenRuns`, already laid out; those read from a package, and those a
// writer still changes after making them, as `run::Run`.
struct ParagraphChild
    : std::variant<run::Run, insert::Insert, delete_::Delete, bookmark_start::BookmarkStart,
                   bookmark_end::BookmarkEnd, comment_range_start::CommentRangeStart,
                   comment_range_end::CommentRangeEnd, hyperlink::Hyperlink, math::Math,
                   structured_data_tag::StructuredDataTag, written_runs::WrittenRuns> {
  using variant::variant;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// A paragraph: its properties and its content in document order.
struct Paragraph {
  std::vector<ParagraphChild> children;
  paragraph_property::ParagraphProperty property;

  Paragraph add_run(run::Run run) &&;
  Paragraph add_hyperlink(hyperlink::Hyperlink link) &&;
  Paragraph style(std::string_view id) &&;

  void write_into(xml_builder::Buffer& out) const;
  // A paragraph of these properties and children, as `write_into` writes it.
  static void write(xml_builder::Buffer& out, const paragraph_property::ParagraphProperty& property,
                    const std::vector<ParagraphChild>& children);
  std::string build() const;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

}  // namespace ooxpack::documents::elements::paragraph
