#pragma once

#include <string>

#include "ooxpack/documents/elements/paragraph_property.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_default {

// The document's default paragraph properties.
struct ParagraphPropertyDefault {
  paragraph_property::ParagraphProperty paragraph_property;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const ParagraphPropertyDefault&,
                         const ParagraphPropertyDefault&) = default;
};

}  // namespace ooxpack::documents::elements::paragraph_property_default
