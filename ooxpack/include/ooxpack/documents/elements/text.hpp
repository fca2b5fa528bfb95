#pragma once

#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::text {

// A piece of run text, stored unescaped; escaped when it is built.
struct Text {
  std::string text;
  bool preserve_space = true;

  void write_into(xml_builder::Buffer& out) const;
  // A piece of this text and space rule, as `write_into` writes it.
  static void write(xml_builder::Buffer& out, std::string_view text, bool preserve_space);
  std::string build() const;
  friend bool operator==(const Text&, const Text&) = default;
};

}  // namespace ooxpack::documents::elements::text
