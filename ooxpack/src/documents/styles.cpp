#include "ooxpack/documents/styles.hpp"

#include <algorithm>

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::styles {
namespace {

constexpr std::string_view ROOT_START = "<w:styles";
constexpr std::string_view ROOT_END = "</w:styles>";
constexpr std::string_view W_NAMESPACE =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The root's start tag declares the prefix "w" for the WordprocessingML
// namespace, in either quotes.
bool declares_w(std::string_view start_tag) {
  for (const char quote : {'"', '\''}) {
    const std::string declaration =
        std::string("xmlns:w=") + quote + std::string(W_NAMESPACE) + quote;
    if (start_tag.find(declaration) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

Styles Styles::add_style(elements::style::Style style) && {
  styles.push_back(std::move(style));
  return std::move(*this);
}

void Styles::keep_source(std::string xml) {
  source.reset();
  const std::size_t start = xml.find(ROOT_START);
  if (start == std::string_view::npos) return;
  const std::size_t tag_end = xml.find('>', start);
  const std::size_t end = xml.rfind(ROOT_END);
  if (tag_end == std::string_view::npos || end == std::string_view::npos || end < tag_end) return;
  const char after_name = xml[start + ROOT_START.size()];
  if (after_name != ' ' && after_name != '\t' && after_name != '\r' && after_name != '\n') return;
  if (xml[tag_end - 1] == '/' || !declares_w(xml.substr(start, tag_end - start))) return;
  if (!is_blank(std::string_view(xml).substr(end + ROOT_END.size()))) return;
  const std::uint64_t print = fingerprint(styles.size());
  source = std::make_shared<const Source>(Source{std::move(xml), end, styles.size(), print});
}

// FNV-1a over the written bytes, each element written into one buffer that
// is emptied after it, so that the fingerprint holds no copy of the part.
std::uint64_t Styles::fingerprint(std::size_t count) const {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  xml_builder::Buffer buffer;
  const auto add = [&](const auto& element) {
    buffer.clear();
    element.write_into(buffer);
    for (const char byte : buffer.view()) {
      hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
    }
    // Ends each element, so that bytes moved from one to the next count.
    hash = (hash ^ 0x100u) * 0x100000001b3ull;
  };
  add(doc_defaults);
  for (std::size_t i = 0; i < count; ++i) add(styles[i]);
  return hash;
}

bool Styles::source_unchanged() const {
  return source && styles.size() >= source->style_count &&
         fingerprint(source->style_count) == source->fingerprint;
}

void Styles::write_into(xml_builder::Buffer& out) const {
  if (source_unchanged()) {
    write_over_source(out);
    return;
  }
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Styles);
  xml_builder::append_part_child(out, doc_defaults);
  for (const elements::style::Style& style : styles) xml_builder::append_part_child(out, style);
  xml_builder::end_part(out, content, PartRoot::Styles);
}

void Styles::write_over_source(xml_builder::Buffer& out) const {
  const std::string_view xml = source->xml;
  out.append(xml.substr(0, source->end));
  for (std::size_t i = source->style_count; i < styles.size(); ++i) {
    styles[i].write_into(out);
  }
  out.append(xml.substr(source->end));
}

std::string Styles::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::styles
