// The roots of the parts and the entries of the package-level parts (content
// types, relationships).
#include "ooxpack/xml_builder/parts.hpp"

#include <array>
#include <span>
#include <string>

#include "velmora/error.hpp"
#include "velmora/utf8.hpp"

namespace ooxpack::xml_builder {
namespace {

// One namespace declaration of a root's start tag, written as ` name="value"`
// with the value verbatim (the values are the constants below).
struct Attribute {
  std::string_view name;
  std::string_view value;
};

constexpr std::string_view NS_O = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view NS_R =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view NS_V = "urn:schemas-microsoft-com:vml";
constexpr std::string_view NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view NS_W10 = "urn:schemas-microsoft-com:office:word";
constexpr std::string_view NS_WP =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view NS_WPS =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view NS_WPG =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::string_view NS_MC = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view NS_WP14 =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
constexpr std::string_view NS_W14 = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr std::string_view NS_M = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr std::string_view NS_W15 = "http://schemas.microsoft.com/office/word/2012/wordml";

// The root attributes shared by the document, comments, footnotes and endnotes
// parts.
constexpr std::array<Attribute, 13> DOCUMENT_ROOT_ATTRIBUTES = {{
    {"xmlns:o", NS_O},
    {"xmlns:r", NS_R},
    {"xmlns:v", NS_V},
    {"xmlns:w", NS_W},
    {"xmlns:w10", NS_W10},
    {"xmlns:wp", NS_WP},
    {"xmlns:wps", NS_WPS},
    {"xmlns:wpg", NS_WPG},
    {"xmlns:mc", NS_MC},
    {"xmlns:wp14", NS_WP14},
    {"xmlns:w14", NS_W14},
    {"xmlns:m", NS_M},
    {"mc:Ignorable", "w14 wp14"},
}};

constexpr std::array<Attribute, 6> STYLES_ROOT_ATTRIBUTES = {{
    {"xmlns:mc", NS_MC},
    {"xmlns:r", NS_R},
    {"xmlns:w", NS_W},
    {"xmlns:w14", NS_W14},
    {"xmlns:w15", NS_W15},
    {"mc:Ignorable", "w14 w15"},
}};

constexpr std::array<Attribute, 4> NUMBERING_ROOT_ATTRIBUTES = {{
    {"xmlns:r", NS_R},
    {"xmlns:o", NS_O},
    {"xmlns:v", NS_V},
    {"xmlns:w", NS_W},
}};

constexpr std::array<Attribute, 2> FONTS_ROOT_ATTRIBUTES = {{{"xmlns:w", NS_W}, {"xmlns:r", NS_R}}};

constexpr std::array<Attribute, 1> SETTINGS_ROOT_ATTRIBUTES = {{{"xmlns:w", NS_W}}};

constexpr std::array<Attribute, 1> TYPES_ROOT_ATTRIBUTES = {
    {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}}};

constexpr std::array<Attribute, 1> RELATIONSHIPS_ROOT_ATTRIBUTES = {
    {{"xmlns", "http://schemas.openxmlformats.org/package/2006/relationships"}}};

constexpr std::array<Attribute, 2> PROPERTIES_ROOT_ATTRIBUTES = {{
    {"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
}};

constexpr std::array<Attribute, 5> CORE_PROPERTIES_ROOT_ATTRIBUTES = {{
    {"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
    {"xmlns:dcterms", "http://purl.org/dc/terms/"},
    {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
    {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
}};

struct Root {
  std::string_view name;
  std::span<const Attribute> attributes;
  bool standalone;  // the declaration says standalone="yes"
  bool lines;       // the children stand on lines of their own
};

constexpr Root root_of(PartRoot root) {
  switch (root) {
    case PartRoot::Document:
      return {"w:document", DOCUMENT_ROOT_ATTRIBUTES, true, true};
    case PartRoot::Comments:
      return {"w:comments", DOCUMENT_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Footnotes:
      return {"w:footnotes", DOCUMENT_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Endnotes:
      return {"w:endnotes", DOCUMENT_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Styles:
      return {"w:styles", STYLES_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Numbering:
      return {"w:numbering", NUMBERING_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Fonts:
      return {"w:fonts", FONTS_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Settings:
      return {"w:settings", SETTINGS_ROOT_ATTRIBUTES, true, false};
    case PartRoot::Types:
      return {"Types", TYPES_ROOT_ATTRIBUTES, false, true};
    case PartRoot::Relationships:
      return {"Relationships", RELATIONSHIPS_ROOT_ATTRIBUTES, false, true};
    case PartRoot::Properties:
      return {"Properties", PROPERTIES_ROOT_ATTRIBUTES, true, true};
    case PartRoot::CoreProperties:
      return {"cp:coreProperties", CORE_PROPERTIES_ROOT_ATTRIBUTES, true, true};
  }
  return {};
}

}  // namespace

// ---- part roots ----

// The namespaces are the writer's own, written as they are.
std::size_t begin_part(Buffer& out, PartRoot part) {
  const Root root = root_of(part);
  out.append(root.standalone ? R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                             : R"(<?xml version="1.0" encoding="UTF-8"?>)");
  out.new_line(0);
  out.push_back('<');
  out.append(root.name);
  for (const Attribute& attribute : root.attributes) {
    out.push_back(' ');
    out.append(attribute.name);
    out.append("=\"");
    out.append(attribute.value);
    out.push_back('"');
  }
  out.push_back('>');
  return out.size();
}

void end_part(Buffer& out, PartRoot part) {
  const Root root = root_of(part);
  if (root.lines) out.new_line(0);
  out.append("</");
  out.append(root.name);
  out.push_back('>');
}

void end_part(Buffer& out, std::size_t content, PartRoot part) {
  if (out.size() == content) {
    append_end(out, content, root_of(part).name);
  } else {
    end_part(out, part);
  }
}

void check_utf8(std::string_view bytes) {
  const std::size_t valid = velmora::utf8::valid_up_to(bytes);
  if (valid < bytes.size()) {
    const std::size_t bad_length = velmora::utf8::step_at(bytes, valid).length;
    throw velmora::Failure(std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                           "invalid UTF-8 sequence of " + std::to_string(bad_length) +
                           " bytes after " + std::to_string(valid) + " valid bytes");
  }
}

// ---- content types ----

void append_default(Buffer& out, std::string_view extension, std::string_view content_type) {
  out.new_line(1);
  out.append("<Default");
  append_attribute(out, "ContentType", content_type);
  append_attribute(out, "Extension", extension);
  out.append(" />");
}

void append_override(Buffer& out, std::string_view part_name, std::string_view content_type) {
  out.new_line(1);
  out.append("<Override");
  append_attribute(out, "PartName", part_name);
  append_attribute(out, "ContentType", content_type);
  out.append(" />");
}

// ---- relationships ----

void append_relationship(Buffer& out, std::string_view id, std::string_view type,
                         std::string_view target, bool external) {
  out.new_line(1);
  out.append("<Relationship");
  append_attribute(out, "Id", id);
  append_attribute(out, "Type", type);
  append_attribute(out, "Target", target);
  if (external) out.append(R"( TargetMode="External")");
  out.append(" />");
}

}  // namespace ooxpack::xml_builder
