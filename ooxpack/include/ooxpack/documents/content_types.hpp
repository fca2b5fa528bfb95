#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::content_types {

// The content types part: the part names and their content types, in byte
// order of the names, after the fixed extension defaults.
struct ContentTypes {
  std::map<std::string, std::string> types;

  // Adds the thirteen parts every package holds.
  ContentTypes set_default() &&;

  // Writes the part; each media extension that the fixed defaults do not
  // cover gets a default of its own, so that every stored file has a type.
  void write_into(xml_builder::Buffer& out,
                  const std::vector<std::string>& media_extensions = {}) const;
  // The bytes of the part, as `write_into` writes them.
  std::string build(const std::vector<std::string>& media_extensions = {}) const;
  friend bool operator==(const ContentTypes&, const ContentTypes&) = default;
};

}  // namespace ooxpack::documents::content_types
