#pragma once

// Local images of an opened document become image data URLs, so the document travels whole to the
// page: "data:" + MIME type + ";base64," + the file's bytes in Base64.
//
// Only a regular file with an image extension (png, jpg, jpeg, gif, svg, webp, bmp, tif, tiff; any
// letter case) of at most MAX_INLINED_IMAGE_BYTES is read; every other target keeps its URL, so a
// document cannot pull an arbitrary local file (or block on a pipe or device) into its content.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "velmora/pandoc.hpp"
#include "velmora/visitor.hpp"

namespace tavlore_lib {

inline constexpr std::uint64_t MAX_INLINED_IMAGE_BYTES = 64ull << 20;

// Rewrites the targets of the images it visits with their data URLs, one opened block at a time;
// relative targets are resolved against the base folder. Never fails: a target that cannot be
// used stays as it is.
class ImageConverter : public velmora::visitor::MutVisitor {
 public:
  explicit ImageConverter(const std::filesystem::path& base_dir) : base_dir_(base_dir) {}
  void visit_inline(velmora::Inline& inline_) override;

 private:
  const std::filesystem::path& base_dir_;
};

// The MIME type of an image file by its extension: image/png, image/jpeg, image/gif,
// image/svg+xml, image/webp, otherwise application/octet-stream.
std::string_view mime_type_of(const std::filesystem::path& path);

// Standard Base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace tavlore_lib
