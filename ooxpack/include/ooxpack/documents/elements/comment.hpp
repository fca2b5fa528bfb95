#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment {

// One comment of the comments part.
struct Comment {
  paragraph::Paragraph paragraph;
  std::string author;
  std::string date;
  std::uint64_t id = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Comment&, const Comment&) = default;
};

}  // namespace ooxpack::documents::elements::comment
