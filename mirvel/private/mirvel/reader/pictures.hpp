#pragma once

// Pictures of a DOCX document written into the media folder under the MD5
// digest of their bytes, and the images that show them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/reader/context.hpp"

namespace mirvel::reader {

// The image of a drawing: a resolved picture is written below the media
// folder (when ctx.write_media) and listed when it is new; a remote picture
// becomes an image of its address; anything else is nothing. A folder or file
// that cannot be written fails with the system's error and its kind.
std::optional<velmora::Inline> convert_drawing(const el::drawing::Drawing& drawing,
                                               ReadContext& ctx);

}  // namespace mirvel::reader
