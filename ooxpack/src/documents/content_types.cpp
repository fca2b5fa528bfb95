#include "ooxpack/documents/content_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::content_types {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

constexpr std::string_view RELS_TYPE = "application/vnd.openxmlformats-package.relationships+xml";
constexpr std::string_view WORD = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

constexpr std::array<Pair, 7> FIXED_DEFAULTS = {{
    {"png", "image/png"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpg"},
    {"bmp", "image/bmp"},
    {"gif", "image/gif"},
    {"rels", RELS_TYPE},
    {"xml", "application/xml"},
}};

// Content types of further picture formats, by lower-cased extension.
constexpr std::array<Pair, 8> MEDIA_TYPES = {{
    {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"webp", "image/webp"},
    {"emf", "image/x-emf"},
    {"wmf", "image/x-wmf"},
    {"ico", "image/x-icon"},
    {"pdf", "application/pdf"},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view media_type(std::string_view lowered) {
  for (const auto& [extension, type] : MEDIA_TYPES) {
    if (extension == lowered) return type;
  }
  return "application/octet-stream";
}

}  // namespace

ContentTypes ContentTypes::set_default() && {
  const std::array<Pair, 13> parts = {{
      {"/_rels/.rels", RELS_TYPE},
      {"/docProps/app.xml",
       "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
      {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
      {"/word/_rels/document.xml.rels", RELS_TYPE},
      {"/word/settings.xml", "settings+xml"},
      {"/word/fontTable.xml", "fontTable+xml"},
      {"/word/document.xml", "document.main+xml"},
      {"/word/styles.xml", "styles+xml"},
      {"/word/comments.xml", "comments+xml"},
      {"/word/numbering.xml", "numbering+xml"},
      {"/word/footnotes.xml", "footnotes+xml"},
      {"/word/endnotes.xml", "endnotes+xml"},
      {"/word/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"},
  }};
  for (const auto& [name, type] : parts) {
    const bool word_part = type.find('/') == std::string_view::npos;
    types[std::string(name)] =
        word_part ? std::string(WORD) + std::string(type) : std::string(type);
  }
  return std::move(*this);
}

void ContentTypes::write_into(xml_builder::Buffer& out,
                              const std::vector<std::string>& media_extensions) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Types);
  // Extensions match case-insensitively, so one default serves every casing.
  std::set<std::string> covered;
  for (const auto& [extension, type] : FIXED_DEFAULTS) {
    xml_builder::append_default(out, extension, type);
    covered.insert(std::string(extension));
  }
  for (const std::string& extension : media_extensions) {
    const std::string lowered = lower(extension);
    if (lowered.empty() || !covered.insert(lowered).second) continue;
    xml_builder::append_default(out, extension, media_type(lowered));
  }
  for (const auto& [name, type] : types) xml_builder::append_override(out, name, type);
  xml_builder::end_part(out, content, PartRoot::Types);
}

std::string ContentTypes::build(const std::vector<std::string>& media_extensions) const {
  xml_builder::Buffer out;
  write_into(out, media_extensions);
  return std::string(out.view());
}

}  // namespace ooxpack::documents::content_types
