#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/abstract_numbering.hpp"
#include "ooxpack/documents/elements/numbering.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::numberings {

// The numbering part. Its build always writes two built-in lists first: a
// decimal list and a bullet list, ids 1 and 2.
struct Numberings {
  // A list instance that restarts one level of its definition, held
  // compactly: a long document has one for each of its many lists. It is
  // written as the Numbering of one level override.
  struct Restart {
    std::uint64_t num_id = 0;
    std::uint64_t abstract_num_id = 0;
    std::uint64_t level = 0;
    std::uint64_t start = 0;
    friend bool operator==(const Restart&, const Restart&) = default;
  };

  std::vector<elements::abstract_numbering::AbstractNumbering> abstract_numberings;
  std::vector<elements::numbering::Numbering> numberings;
  std::vector<Restart> restarts;  // written after `numberings`

  // Nine-level abstract definitions for ordered, bullet, marker-less and task
  // lists, with the given id. They are not added anywhere.
  static elements::abstract_numbering::AbstractNumbering create_numbering_decimal(std::uint64_t id);
  static elements::abstract_numbering::AbstractNumbering create_numbering_bullet(std::uint64_t id);
  static elements::abstract_numbering::AbstractNumbering create_numbering_empty(std::uint64_t id);
  static elements::abstract_numbering::AbstractNumbering create_numbering_task(std::uint64_t id);

  Numberings add_abstract_numbering(elements::abstract_numbering::AbstractNumbering value) &&;
  Numberings add_numbering(elements::numbering::Numbering value) &&;

  void write_into(xml_builder::Buffer& out) const;
  // The same, `hand_on` called with `out` after each restart is written, so
  // that it may take the bytes written so far out of the buffer.
  void write_into(xml_builder::Buffer& out,
                  const std::function<void(xml_builder::Buffer&)>& hand_on) const;
  std::string build() const;
  friend bool operator==(const Numberings&, const Numberings&) = default;
};

}  // namespace ooxpack::documents::numberings
