// The DrawingML picture element and its contents.
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {

// Binds the pic prefix for the whole picture. The a prefix used inside is not declared here and
// has to come from the enclosing open_a_graphic.
XMLBuilder XMLBuilder::open_pic(std::string_view ns) && {
  return std::move(*this).open("pic:pic", {{"xmlns:pic", ns}});
}
XMLBuilder XMLBuilder::open_pic_nv_pic_pr() && {
  return std::move(*this).open("pic:nvPicPr");
}
XMLBuilder XMLBuilder::pic_c_nv_pr(std::string_view id, std::string_view name) && {
  return std::move(*this).element("pic:cNvPr", {{"id", id}, {"name", name}});
}
// Opened so that a_pic_locks can go inside; it needs its own close() before the one for
// pic:nvPicPr.
XMLBuilder XMLBuilder::open_pic_c_nv_pic_pr() && {
  return std::move(*this).open("pic:cNvPicPr");
}
XMLBuilder XMLBuilder::a_pic_locks(std::string_view no_change_aspect,
                                   std::string_view no_change_arrowheads) && {
  return std::move(*this).element("a:picLocks", {{"noChangeAspect", no_change_aspect},
                                                 {"noChangeArrowheads", no_change_arrowheads}});
}
// The schema fixes the order of the children: a_blip, then a_src_rect, then the stretch.
XMLBuilder XMLBuilder::open_blip_fill() && {
  return std::move(*this).open("pic:blipFill");
}
// The id must be that of an image relationship of the part being written, and r must be bound by
// an enclosing element.
XMLBuilder XMLBuilder::a_blip(std::string_view rid) && {
  return std::move(*this).element("a:blip", {{"r:embed", rid}});
}
// Without attributes the source rectangle is the whole image, so nothing is cropped.
XMLBuilder XMLBuilder::a_src_rect() && {
  return std::move(*this).element("a:srcRect");
}
XMLBuilder XMLBuilder::open_a_stretch() && {
  return std::move(*this).open("a:stretch");
}
XMLBuilder XMLBuilder::a_fill_rect() && {
  return std::move(*this).element("a:fillRect");
}
XMLBuilder XMLBuilder::open_pic_sp_pr(std::string_view mode) && {
  return std::move(*this).open("pic:spPr", {{"bwMode", mode}});
}
XMLBuilder XMLBuilder::open_a_xfrm() && {
  return std::move(*this).open("a:xfrm");
}
XMLBuilder XMLBuilder::a_off(std::string_view x, std::string_view y) && {
  return std::move(*this).element("a:off", {{"x", x}, {"y", y}});
}
// Width and height in EMU, like wp_extent: 914400 is one inch.
XMLBuilder XMLBuilder::a_ext(std::string_view cx, std::string_view cy) && {
  return std::move(*this).element("a:ext", {{"cx", cx}, {"cy", cy}});
}
XMLBuilder XMLBuilder::open_a_prst_geom(std::string_view preset) && {
  return std::move(*this).open("a:prstGeom", {{"prst", preset}});
}
// An empty list keeps the preset shape's default adjustments.
XMLBuilder XMLBuilder::a_av_lst() && {
  return std::move(*this).element("a:avLst");
}

}  // namespace ooxpack::xml_builder
