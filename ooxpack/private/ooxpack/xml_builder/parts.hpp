#pragma once

#include <cstdint>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

// The frame of every part written into a buffer: its declaration and root,
// and the entries of the package-level parts (content types, relationships).
// A part's children are laid out as the elements write themselves: inserted
// after the root's start tag as they are, or each on a line of its own
// indented by one level, as the entries of the package-level parts are.
namespace ooxpack::xml_builder {

// ---- part roots ----

// The root element of each part. Each has its name, the namespaces it
// declares and whether its declaration says standalone="yes".
enum class PartRoot : std::uint8_t {
  Document,
  Comments,
  Footnotes,
  Endnotes,
  Styles,
  Numbering,
  Fonts,
  Settings,
  Types,
  Relationships,
  Properties,
  CoreProperties,
};

// Starts a part: the XML declaration, then on a line of its own the start
// tag of its root. Returns where the root's content starts, for `end_part`.
std::size_t begin_part(Buffer& out, PartRoot root);
// Ends a part whose root holds content: the root's end tag, on a line of its
// own after children on lines of their own.
void end_part(Buffer& out, PartRoot root);
// Ends a part begun with `begin_part`, whose content starts at `content`: as
// above, or the root's start tag closed as an empty element when nothing was
// written in it.
void end_part(Buffer& out, std::size_t content, PartRoot root);

// Fails, with the position and length of the first malformed sequence, when
// `bytes` are not UTF-8.
void check_utf8(std::string_view bytes);

// Writes a child of a part's root and checks that its bytes are UTF-8: a
// part is checked child by child, once, whatever wrote the child's text.
template <WriteXML T>
void append_part_child(Buffer& out, const T& child) {
  const std::size_t start = out.size();
  child.write_into(out);
  check_utf8(out.view().substr(start));
}

// ---- content types ----

// `<Default ContentType="type" Extension="extension" />` on a line of its own.
void append_default(Buffer& out, std::string_view extension, std::string_view content_type);
// `<Override PartName="name" ContentType="type" />` on a line of its own.
void append_override(Buffer& out, std::string_view part_name, std::string_view content_type);

// ---- relationships ----

// `<Relationship Id="id" Type="type" Target="target" />` on a line of its
// own, with TargetMode="External" when the target lies outside the package.
void append_relationship(Buffer& out, std::string_view id, std::string_view type,
                         std::string_view target, bool external = false);

}  // namespace ooxpack::xml_builder
