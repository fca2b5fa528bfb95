#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/endnote.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::endnotes {

// The endnotes part, its notes in the order they were added.
struct Endnotes {
  std::vector<elements::endnote::Endnote> endnotes;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Endnotes&, const Endnotes&) = default;
};

}  // namespace ooxpack::documents::endnotes
