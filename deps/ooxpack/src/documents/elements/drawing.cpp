/*
 * Writes a drawing as an inline frame around a picture. The drawing data holds either a full
 * picture or just a picture id and name, and only the full picture gets a frame. The picture's
 * size feeds the frame's extent, and the picture itself is nested in the graphic data.
 */
#include "ooxpack/documents/elements/drawing.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::drawing {

using xml_builder::XMLBuilder;

Drawing Drawing::pic(pic::Pic value) && {
  drawing_data = std::move(value);
  return std::move(*this);
}

// Replaces whatever data the drawing held, since a picture and a picture id share one variant.
Drawing Drawing::pic_id(std::string_view rid, std::string_view name) && {
  drawing_data = PicId{std::string(rid), std::string(name)};
  return std::move(*this);
}

namespace {

// The frame of a resolved picture, inside `wp:inline`.
XMLBuilder picture_frame(XMLBuilder b, const Drawing& drawing, const pic::Pic& picture) {
  // The extent takes its sizes in EMU, so width and height are converted first.
  const std::string cx = std::to_string(pic::emu(picture.width));
  const std::string cy = std::to_string(pic::emu(picture.height));
  b = std::move(b)
          .wp_extent(cx, cy)
          .wp_effect_extent("0", "0", "0", "0")
          .wp_doc_pr("1", "Figure", escape::escape(drawing.descr.value_or("")),
                     escape::escape(drawing.title.value_or("")));
  // The link has to be added while the properties element opened above is still open, because it
  // is a child of that element. The close that follows ends it with or without a link.
  if (drawing.hyperlink_id) {
    b = std::move(b).a_hlink_click(DRAWINGML_NS, escape::escape(*drawing.hyperlink_id));
  }
  return std::move(b)
      .close()
      .open_wp_c_nv_graphic_frame_pr()
      .a_graphic_frame_locks(DRAWINGML_NS, "1")
      .close()
      .open_a_graphic(DRAWINGML_NS)
      .open_a_graphic_data(pic::PIC_NS)
      .add_child(picture)
      .close()
      .close();
}

}  // namespace

xml_builder::XMLBuilder Drawing::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_drawing().open_wp_inline("0", "0", "0", "0");
  // With no data, or with only a picture id, the inline element stays empty.
  if (drawing_data && std::holds_alternative<pic::Pic>(*drawing_data)) {
    b = picture_frame(std::move(b), *this, std::get<pic::Pic>(*drawing_data));
  }
  return std::move(b).close().close();
}
std::string Drawing::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::drawing
