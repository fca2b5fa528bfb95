#pragma once

// The small elements of a style definition; texts are escaped when built.
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style_elements {

struct Name {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct BasedOn {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Next {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct QFormat {
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::style_elements
