#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::text {

// A piece of run text, stored unescaped; escaped when it is built.
struct Text {
  std::string text;
  bool preserve_space = true;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Text&, const Text&) = default;
};

}  // namespace ooxpack::documents::elements::text
