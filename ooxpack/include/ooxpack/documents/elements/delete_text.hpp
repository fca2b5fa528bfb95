#pragma once

#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_text {

// The text of a tracked deletion, stored unescaped.
struct DeleteText {
  std::string text;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const DeleteText&, const DeleteText&) = default;
};

}  // namespace ooxpack::documents::elements::delete_text
