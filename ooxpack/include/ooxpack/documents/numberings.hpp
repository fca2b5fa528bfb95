#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/abstract_numbering.hpp"
#include "ooxpack/documents/elements/numbering.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::numberings {

// The numbering part. Its build always writes two built-in lists first: a
// decimal list and a bullet list, ids 1 and 2.
struct Numberings {
  std::vector<elements::abstract_numbering::AbstractNumbering> abstract_numberings;
  std::vector<elements::numbering::Numbering> numberings;

  // Nine-level abstract definitions for ordered, bullet, marker-less and task
  // lists, with the given id. They are not added anywhere.
  static elements::abstract_numbering::AbstractNumbering create_numbering_decimal(std::uint64_t id);
  static elements::abstract_numbering::AbstractNumbering create_numbering_bullet(std::uint64_t id);
  static elements::abstract_numbering::AbstractNumbering create_numbering_empty(std::uint64_t id);
  static elements::abstract_numbering::AbstractNumbering create_numbering_task(std::uint64_t id);

  Numberings add_abstract_numbering(elements::abstract_numbering::AbstractNumbering value) &&;
  Numberings add_numbering(elements::numbering::Numbering value) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Numberings&, const Numberings&) = default;
};

}  // namespace ooxpack::documents::numberings
