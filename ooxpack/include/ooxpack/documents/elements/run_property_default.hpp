#pragma once

#include <string>

#include "ooxpack/documents/elements/run_property.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_default {

// The document's default run properties.
struct RunPropertyDefault {
  run_property::RunProperty run_property;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const RunPropertyDefault&, const RunPropertyDefault&) = default;
};

}  // namespace ooxpack::documents::elements::run_property_default
