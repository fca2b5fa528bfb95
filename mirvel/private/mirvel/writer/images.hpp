#pragma once

// Images given as data URIs or as files beside the document become inline
// pictures; those that cannot be embedded become Markdown image text. Both
// outcomes are counted in the analysis properties of the calling thread's
// job.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/writer/context.hpp"
#include "ooxpack/documents/elements/run.hpp"
#include "velmora/ast.hpp"

namespace mirvel::writer {

// Image files larger than this are not read: they take the text fallback.
inline constexpr std::uint64_t MAX_IMAGE_FILE_BYTES = 64ull << 20;

// Why an image file could not be read.
enum class ImageFailure { PermissionDenied, NotFound, Other };

// A run holding the picture, or the fallback text run. Never fails.
ooxpack::documents::elements::run::Run convert_image(const velmora::Inlines& alt,
                                                     const velmora::Target& target,
                                                     ConvertContext& context);

// A run holding an inline drawing of the bytes, at most 560 pixels wide.
ooxpack::documents::elements::run::Run image_drawing(
    std::vector<std::uint8_t> bytes, std::string_view extension, std::string_view name,
    std::uint32_t width, std::uint32_t height, const velmora::Target& target, std::string_view alt);

// The run "![alt](src)"; counts "e_images" and the counter of the cause.
ooxpack::documents::elements::run::Run image_fallback(std::string_view src, std::string_view alt,
                                                      std::optional<ImageFailure> reason);

// The alternative text: the texts of Str, Code and Math, also inside
// emphasis, links and the like, a blank for each Space, SoftBreak or
// LineBreak.
std::string alt_text(const velmora::Inlines& alt);

}  // namespace mirvel::writer
