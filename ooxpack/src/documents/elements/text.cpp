#include "ooxpack/documents/elements/text.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::text {

void Text::write_into(xml_builder::Buffer& out) const {
  write(out, text, preserve_space);
}
void Text::write(xml_builder::Buffer& out, std::string_view text, bool preserve_space) {
  out.append(preserve_space ? R"(<w:t xml:space="preserve">)" : R"(<w:t xml:space="default">)");
  xml_builder::append_escaped(out, text);
  out.append("</w:t>");
}
std::string Text::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::text
