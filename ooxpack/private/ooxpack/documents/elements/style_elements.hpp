#pragma once

// The small elements of a style definition; texts are escaped as they are written.
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style_elements {

struct Name {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct BasedOn {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct Next {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct QFormat {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::style_elements
