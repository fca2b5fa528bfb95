/*
 * Writes a picture as DrawingML: its non-visual properties, then the image fill, then its shape
 * and size. The image bytes are stored but not written here; the XML refers to them by
 * relationship id.
 */
#include "ooxpack/documents/elements/pic.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::pic {

Pic::Pic(std::vector<std::uint8_t> image, std::string_view extension, std::uint32_t width,
         std::uint32_t height, std::string_view name)
    : image(std::move(image)), extension(extension), name(name), width(width), height(height) {}

xml_builder::XMLBuilder Pic::build_into(xml_builder::XMLBuilder b) const {
  // DrawingML gives extents in EMU, so both sizes are converted before they go into a_ext.
  const std::string cx = std::to_string(emu(width));
  const std::string cy = std::to_string(emu(height));
  // Each close ends the innermost open element, so opens and closes must stay paired. An id of 3
  // gives "rIdImage3", which has to match the picture's relationship in the package.
  return std::move(b)
      .open_pic(PIC_NS)
      .open_pic_nv_pic_pr()
      .pic_c_nv_pr("0", escape::escape(name))
      .open_pic_c_nv_pic_pr()
      .a_pic_locks("1", "1")
      .close()
      .close()
      .open_blip_fill()
      .a_blip("rIdImage" + std::to_string(id))
      .a_src_rect()
      .open_a_stretch()
      .a_fill_rect()
      .close()
      .close()
      .open_pic_sp_pr("auto")
      .open_a_xfrm()
      .a_off("0", "0")
      .a_ext(cx, cy)
      .close()
      .open_a_prst_geom("rect")
      .a_av_lst()
      .close()
      .close()
      .close();
}
std::string Pic::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::pic
