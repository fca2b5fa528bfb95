#include "ooxpack/documents/elements/pic.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::pic {

Pic::Pic(std::vector<std::uint8_t> image, std::string_view extension, std::uint32_t width,
         std::uint32_t height, std::string_view name)
    : image(std::move(image)), extension(extension), name(name), width(width), height(height) {}

// Every element on a line of its own, indented by its depth in the picture.
void Pic::write_into(xml_builder::Buffer& out) const {
  out.append("<pic:pic xmlns:pic=\"");
  out.append(PIC_NS);
  out.append(
      "\">\n"
      "  <pic:nvPicPr>\n"
      "    <pic:cNvPr id=\"0\"");
  xml_builder::append_attribute(out, "name", name);
  out.append(
      " />\n"
      "    <pic:cNvPicPr>\n"
      "      <a:picLocks noChangeAspect=\"1\" noChangeArrowheads=\"1\" />\n"
      "    </pic:cNvPicPr>\n"
      "  </pic:nvPicPr>\n"
      "  <pic:blipFill>\n"
      "    <a:blip r:embed=\"rIdImage");
  xml_builder::append_decimal(out, id);
  out.append(
      "\" />\n"
      "    <a:srcRect />\n"
      "    <a:stretch>\n"
      "      <a:fillRect />\n"
      "    </a:stretch>\n"
      "  </pic:blipFill>\n"
      "  <pic:spPr bwMode=\"auto\">\n"
      "    <a:xfrm>\n"
      "      <a:off x=\"0\" y=\"0\" />\n"
      "      <a:ext");
  xml_builder::append_number_attribute(out, "cx", emu(width));
  xml_builder::append_number_attribute(out, "cy", emu(height));
  out.append(
      " />\n"
      "    </a:xfrm>\n"
      "    <a:prstGeom prst=\"rect\">\n"
      "      <a:avLst />\n"
      "    </a:prstGeom>\n"
      "  </pic:spPr>\n"
      "</pic:pic>");
}

}  // namespace ooxpack::documents::elements::pic
