#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ooxpack/documents/elements/pic.hpp"
#include "ooxpack/types/optional_box.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::drawing {

using types::optional_box::OptionalBox;

// DrawingML main namespace, declared on the frame's `a:` elements.
inline constexpr std::string_view DRAWINGML_NS =
    "http://schemas.openxmlformats.org/drawingml/2006/main";

// A picture reference not yet resolved to its bytes: the relationship id of
// the image and the picture's name. A linked picture, whose relationship
// says its target lies outside the package, is `external`: `rid` then holds
// that target (a URL or a path), which is never read.
struct PicId {
  std::string rid;
  std::string name;
  bool external = false;
  friend bool operator==(const PicId&, const PicId&) = default;
};

using DrawingData = std::variant<pic::Pic, PicId>;

// An inline picture inside a run.
struct Drawing {
  OptionalBox<std::string> title;
  OptionalBox<std::string> descr;         // alternative text
  OptionalBox<std::string> hyperlink_id;  // relationship of a link around the picture
  OptionalBox<DrawingData> drawing_data;

  Drawing pic(pic::Pic value) &&;
  Drawing pic_id(std::string_view rid, std::string_view name) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Drawing&, const Drawing&) = default;
};

}  // namespace ooxpack::documents::elements::drawing
