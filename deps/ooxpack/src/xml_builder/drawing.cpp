// The DrawingML frame around an inline picture.
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {

// The element stays open for the picture's parts until the caller calls close(). The distances are
// written as given; DrawingML counts them in EMU, 914400 to the inch.
XMLBuilder XMLBuilder::open_wp_inline(std::string_view dist_t, std::string_view dist_b,
                                      std::string_view dist_l, std::string_view dist_r) && {
  return std::move(*this).open(
      "wp:inline", {{"distT", dist_t}, {"distB", dist_b}, {"distL", dist_l}, {"distR", dist_r}});
}
XMLBuilder XMLBuilder::wp_extent(std::string_view cx, std::string_view cy) && {
  return std::move(*this).element("wp:extent", {{"cx", cx}, {"cy", cy}});
}
// The order here is bottom, left, right, top, unlike open_wp_inline. All four are string views, so
// the compiler does not notice swapped arguments.
XMLBuilder XMLBuilder::wp_effect_extent(std::string_view b, std::string_view l, std::string_view r,
                                        std::string_view t) && {
  return std::move(*this).element("wp:effectExtent", {{"b", b}, {"l", l}, {"r", r}, {"t", t}});
}
// Opened rather than written whole so that a_hlink_click can go inside. With no child, close()
// ends it as " />".
XMLBuilder XMLBuilder::wp_doc_pr(std::string_view id, std::string_view name, std::string_view descr,
                                 std::string_view title) && {
  return std::move(*this).open("wp:docPr",
                               {{"id", id}, {"name", name}, {"descr", descr}, {"title", title}});
}
// Declares the a prefix itself, as it stands outside a:graphic; the r prefix must come from an
// enclosing element, such as the document root.
XMLBuilder XMLBuilder::a_hlink_click(std::string_view ns, std::string_view rid) && {
  return std::move(*this).element("a:hlinkClick", {{"xmlns:a", ns}, {"r:id", rid}});
}
XMLBuilder XMLBuilder::open_wp_c_nv_graphic_frame_pr() && {
  return std::move(*this).open("wp:cNvGraphicFramePr");
}
XMLBuilder XMLBuilder::a_graphic_frame_locks(std::string_view ns,
                                             std::string_view no_change_aspect) && {
  return std::move(*this).element("a:graphicFrameLocks",
                                  {{"xmlns:a", ns}, {"noChangeAspect", no_change_aspect}});
}
// The a prefix declared here also serves the a: elements of the picture inside.
XMLBuilder XMLBuilder::open_a_graphic(std::string_view ns) && {
  return std::move(*this).open("a:graphic", {{"xmlns:a", ns}});
}
XMLBuilder XMLBuilder::open_a_graphic_data(std::string_view uri) && {
  return std::move(*this).open("a:graphicData", {{"uri", uri}});
}

}  // namespace ooxpack::xml_builder
