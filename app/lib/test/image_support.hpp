#pragma once

// Documents with images in every place a document can hold one, and the image targets of a
// document in walk order.

#include <string>
#include <vector>

#include "velmora/json.hpp"
#include "velmora/pandoc.hpp"
#include "velmora/visitor.hpp"

namespace tavlore_lib::testing {

// The targets of every image, in walk order (metadata first).
inline std::vector<std::string> image_urls(velmora::Pandoc document) {
  struct Collector : velmora::visitor::MutVisitor {
    std::vector<std::string> urls;
    void visit_inline(velmora::Inline& inline_) override {
      if (auto* image = std::get_if<velmora::Image>(&inline_)) urls.push_back(image->target->url);
      walk_inline(inline_);
    }
  } collector;
  for (auto& [key, value] : document.meta) collector.walk_meta(value);
  collector.visit_vec_block(document.blocks);
  return collector.urls;
}

inline std::string image_json(const std::string& url, const std::string& alt = "[]") {
  std::string quoted;
  velmora::json::append_string(quoted, url);
  return R"({"t":"Image","c":[["",[],[]],)" + alt + ",[" + quoted + R"(,"title"]]})";
}

// A document of one paragraph with one image.
inline velmora::Pandoc document_with_image(const std::string& url) {
  return velmora::Pandoc::from_json(R"({"pandoc-api-version":[1,20],"meta":{},"blocks":[)"
                                    R"({"t":"Para","c":[)" +
                                    image_json(url) + "]}]}");
}

// The number of images of document_with_images.
inline constexpr std::size_t IMAGES_IN_EVERY_PLACE = 8;

// A document whose images all have the target `url`: in metadata, a footnote, a table's header
// cell and body cell, a link's text, a citation's prefix, a paragraph, and the alternative text
// of the paragraph's image.
inline velmora::Pandoc document_with_images(const std::string& url) {
  const std::string image = image_json(url);
  const std::string para = R"({"t":"Para","c":[)" + image + "]}";
  const std::string json =
      R"({"pandoc-api-version":[1,20],"meta":{"cover":{"t":"MetaInlines","c":[)" + image +
      R"(]}},"blocks":[{"t":"Para","c":[{"t":"Note","c":[)" + para + R"(]}]},)" +
      R"({"t":"Table","c":[[],[{"t":"AlignDefault"}],[0],[[)" + para + R"(]],[[[)" + para +
      R"(]]]]},)" + R"({"t":"Para","c":[{"t":"Link","c":[["",[],[]],[)" + image +
      R"(],["https://example.com",""]]}]},)" +
      R"({"t":"Para","c":[{"t":"Cite","c":[[{"citationId":"k","citationPrefix":[)" + image +
      R"(],"citationSuffix":[],"citationMode":{"t":"NormalCitation"},"citationNoteNum":0,)" +
      R"("citationHash":0}],[]]}]},)" + R"({"t":"Para","c":[)" +
      image_json(url, "[" + image + "]") + "]}]}";
  return velmora::Pandoc::from_json(json);
}

}  // namespace tavlore_lib::testing
