#pragma once

#include <string>

#include "ooxpack/documents/elements/paragraph_property.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_default {

// The document's default paragraph properties.
struct ParagraphPropertyDefault {
  paragraph_property::ParagraphProperty paragraph_property;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const ParagraphPropertyDefault&,
                         const ParagraphPropertyDefault&) = default;
};

}  // namespace ooxpack::documents::elements::paragraph_property_default
