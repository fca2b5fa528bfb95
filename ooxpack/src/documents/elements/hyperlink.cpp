#include "ooxpack/documents/elements/hyperlink.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::hyperlink {

Hyperlink::Hyperlink(std::vector<run::Run> runs) {
  children.reserve(runs.size());
  for (run::Run& run : runs) children.emplace_back(std::move(run));
}

Hyperlink Hyperlink::anchor(std::string_view name) && {
  anchor_ = std::string(name);
  return std::move(*this);
}

void Hyperlink::write_into(xml_builder::Buffer& out) const {
  out.append("<w:hyperlink");
  if (rid) {
    out.append(R"( r:id=")");
    xml_builder::append_escaped(out, *rid);
    out.push_back('"');
  }
  if (anchor_) {
    out.append(R"( w:anchor=")");
    xml_builder::append_escaped(out, *anchor_);
    out.push_back('"');
  }
  out.push_back('>');
  const std::size_t content = out.size();
  for (const HyperlinkChild& child : children) {
    std::visit([&](const auto& piece) { piece.write_into(out); }, child);
  }
  xml_builder::append_end(out, content, "w:hyperlink");
}
std::string Hyperlink::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::hyperlink
