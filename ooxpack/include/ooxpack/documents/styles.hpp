#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/documents/elements/doc_defaults.hpp"
#include "ooxpack/documents/elements/style.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::styles {

// The styles part: document defaults and style definitions in order.
//
// A part read from a package keeps its source, since the model carries only
// some of what a style says (complex-script sizes, languages, keep-with-next,
// outline levels, latent styles, table cell margins and much more): while
// the defaults and the styles read are as they were read, the part is
// written as its source with the styles added since inserted before its end.
struct Styles {
  elements::doc_defaults::DocDefaults doc_defaults;
  std::vector<elements::style::Style> styles;

  // The part as read, and the model then as a fingerprint of its written
  // form, rather than a second copy of a model that may be as large as the
  // part: a model is the one read while its first `style_count` styles and
  // its defaults write the bytes they wrote then.
  struct Source {
    std::string xml;
    std::size_t end = 0;  // where the root's end tag starts
    std::size_t style_count = 0;
    std::uint64_t fingerprint = 0;
  };
  std::shared_ptr<const Source> source;

  Styles add_style(elements::style::Style style) &&;
  // Keeps `xml` as the source of this model, when its root is a "w:styles"
  // element whose prefix names the WordprocessingML namespace, so that styles
  // written after it use the same prefix.
  void keep_source(std::string xml);

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  // The model alone: the source is only a way of writing it.
  friend bool operator==(const Styles& a, const Styles& b) {
    return a.doc_defaults == b.doc_defaults && a.styles == b.styles;
  }

 private:
  // The fingerprint of the written form of the defaults and the first
  // `count` styles.
  std::uint64_t fingerprint(std::size_t count) const;
  bool source_unchanged() const;
  // The source as it was read, the styles added since before its end.
  void write_over_source(xml_builder::Buffer& out) const;
};

}  // namespace ooxpack::documents::styles
