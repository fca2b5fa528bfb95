#pragma once

#include <string>

#include "ooxpack/documents/elements/paragraph_property_default.hpp"
#include "ooxpack/documents/elements/run_property_default.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::doc_defaults {

// The document defaults of the styles part.
struct DocDefaults {
  run_property_default::RunPropertyDefault run_property_default;
  paragraph_property_default::ParagraphPropertyDefault paragraph_property_default;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const DocDefaults&, const DocDefaults&) = default;
};

}  // namespace ooxpack::documents::elements::doc_defaults
