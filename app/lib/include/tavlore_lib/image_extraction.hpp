#pragma once

// The reverse of image inlining, for saving as Markdown: every image whose target is a data URL
// is written to a file named by the MD5 digest of its bytes in the media folder beside the
// Markdown file, and its target becomes the file's path relative to that folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "velmora/pandoc.hpp"
#include "velmora/visitor.hpp"

namespace tavlore_lib {

class ImageExtractor : public velmora::visitor::MutVisitor {
 public:
  ImageExtractor(const std::filesystem::path& base_dir, const std::string& media_path)
      : base_dir_(base_dir), media_path_(media_path) {}
  void visit_inline(velmora::Inline& inline_) override;

 private:
  const std::filesystem::path& base_dir_;
  const std::string& media_path_;
};

// The document with its data-URL images written below base_dir / media path and pointed at by
// relative targets (metadata first, then the blocks). Never fails: an image that cannot be
// decoded or written keeps its data URL.
velmora::Pandoc convert_base64_to_images(velmora::Pandoc document,
                                         const std::filesystem::path& base_dir,
                                         const std::string& media_path);

// The file extension for a MIME type: png, jpg, gif, svg, webp; png for any other.
std::string_view extension_for(std::string_view mime_type);

}  // namespace tavlore_lib
