#pragma once

// The numbering of a written document: the reference document's list
// definitions give way to the writer's, and every list of the document gets a
// list instance of its own.

#include <cstdint>
#include <set>
#include <vector>

#include "ooxpack/documents.hpp"

namespace mirvel::writer {

// Replaces the list definitions of `docx` by the empty list (id 1000) and
// those that its styles refer to (kept so that their paragraphs stay
// numbered; an abstract definition whose id the writer needs is renumbered).
// Returns the ids the list instances must not take.
std::vector<std::uint64_t> replace_numbering(ooxpack::documents::Docx& docx);

// The list instances of one write. Each list is one instance that restarts
// at its own start number at its own level, so that lists never continue one
// another; the instances of one kind share one definition, written once.
class ListInstances {
 public:
  // The kind of markers a list shows.
  enum class Kind : std::uint8_t { Decimal, Bullet, Task };

  explicit ListInstances(const std::vector<std::uint64_t>& taken);

  // The instance of a new list at `level` counting from `start`.
  std::uint64_t add(Kind kind, std::uint64_t level, std::uint64_t start);
  // The markers of instance `id`, added before, once they are known.
  void set_kind(std::uint64_t id, Kind kind);

  // Moves the definitions and instances of the lists into the part.
  void add_to(ooxpack::documents::numberings::Numberings& part);

 private:
  std::uint64_t next_free_id();

  // The instances, their definitions still to be given, and the kind of
  // each: a document of many lists holds them compactly.
  std::vector<ooxpack::documents::numberings::Numberings::Restart> instances_;
  std::vector<Kind> kinds_;
  std::set<std::uint64_t> taken_;
  std::uint64_t next_id_ = 99;
};

}  // namespace mirvel::writer
