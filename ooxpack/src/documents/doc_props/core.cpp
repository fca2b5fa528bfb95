#include "ooxpack/documents/doc_props/core.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::doc_props::core {
namespace {

using xml_builder::Buffer;

constexpr std::string_view EPOCH = "1970-01-01T00:00:00Z";

// `<name>text</name>` on a line of its own, the text escaped.
void append_property(Buffer& out, std::string_view name, std::string_view text) {
  out.new_line(1);
  out.push_back('<');
  out.append(name);
  out.push_back('>');
  xml_builder::append_escaped(out, text);
  out.append("</");
  out.append(name);
  out.push_back('>');
}

// A date property, `<name xsi:type="dcterms:W3CDTF">date</name>`.
void append_date(Buffer& out, std::string_view name, std::string_view date) {
  out.new_line(1);
  out.push_back('<');
  out.append(name);
  out.append(R"( xsi:type="dcterms:W3CDTF">)");
  xml_builder::append_escaped(out, date);
  out.append("</");
  out.append(name);
  out.push_back('>');
}

}  // namespace

void CoreProps::write_into(Buffer& out) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::CoreProperties);
  append_date(out, "dcterms:created", created ? *created : EPOCH);
  append_property(out, "dc:creator", creator ? *creator : "unknown");
  append_property(out, "cp:lastModifiedBy", last_modified_by ? *last_modified_by : "unknown");
  append_date(out, "dcterms:modified", modified ? *modified : EPOCH);
  append_property(out, "cp:revision", std::to_string(revision.value_or(1)));
  if (description) append_property(out, "dc:description", *description);
  if (language) append_property(out, "dc:language", *language);
  if (subject) append_property(out, "dc:subject", *subject);
  if (title) append_property(out, "dc:title", *title);
  xml_builder::end_part(out, content, PartRoot::CoreProperties);
}
std::string CoreProps::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::doc_props::core
