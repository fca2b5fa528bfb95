#include "ooxpack/documents/elements/drawing.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::drawing {

Drawing Drawing::pic(pic::Pic value) && {
  drawing_data = std::move(value);
  return std::move(*this);
}

Drawing Drawing::pic_id(std::string_view rid, std::string_view name) && {
  drawing_data = PicId{std::string(rid), std::string(name)};
  return std::move(*this);
}

namespace {

// The frame of a resolved picture, inside `wp:inline`, one element a line;
// the picture goes into its graphic data as written on its own.
void write_picture_frame(xml_builder::Buffer& out, const Drawing& drawing,
                         const pic::Pic& picture) {
  out.append("\n    <wp:extent");
  xml_builder::append_number_attribute(out, "cx", pic::emu(picture.width));
  xml_builder::append_number_attribute(out, "cy", pic::emu(picture.height));
  out.append(
      " />\n"
      "    <wp:effectExtent b=\"0\" l=\"0\" r=\"0\" t=\"0\" />\n"
      "    <wp:docPr id=\"1\" name=\"Figure\"");
  xml_builder::append_attribute(out, "descr", drawing.descr.value_or(""));
  xml_builder::append_attribute(out, "title", drawing.title.value_or(""));
  if (drawing.hyperlink_id) {
    out.append(">\n      <a:hlinkClick xmlns:a=\"");
    out.append(DRAWINGML_NS);
    out.push_back('"');
    xml_builder::append_attribute(out, "r:id", *drawing.hyperlink_id);
    out.append(" />\n    </wp:docPr>");
  } else {
    out.append(" />");
  }
  out.append(
      "\n    <wp:cNvGraphicFramePr>\n"
      "      <a:graphicFrameLocks xmlns:a=\"");
  out.append(DRAWINGML_NS);
  out.append(
      "\" noChangeAspect=\"1\" />\n"
      "    </wp:cNvGraphicFramePr>\n"
      "    <a:graphic xmlns:a=\"");
  out.append(DRAWINGML_NS);
  out.append("\">\n      <a:graphicData uri=\"");
  out.append(pic::PIC_NS);
  out.append("\">");
  picture.write_into(out);
  out.append(
      "</a:graphicData>\n"
      "    </a:graphic>\n"
      "  </wp:inline>");
}

}  // namespace

// A picture not resolved to its bytes leaves the frame empty.
void Drawing::write_into(xml_builder::Buffer& out) const {
  out.append("<w:drawing>\n  <wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"");
  if (drawing_data && std::holds_alternative<pic::Pic>(*drawing_data)) {
    out.push_back('>');
    write_picture_frame(out, *this, std::get<pic::Pic>(*drawing_data));
  } else {
    out.append(" />");
  }
  out.append("\n</w:drawing>");
}
std::string Drawing::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::drawing
