#pragma once

// The numbering of a written document: the reference document's list
// definitions give way to the writer's, and the placeholder list ids of the
// top-level body become list instances.

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "ooxpack/documents.hpp"

namespace mirvel::writer {

// Replaces the list definitions of `docx` by the empty list (id 1000) and
// those that its styles refer to (kept so that their paragraphs stay
// numbered; an abstract definition whose id the writer needs is renumbered).
// Returns the ids the numbering pass must not hand out.
std::vector<std::uint64_t> replace_numbering(ooxpack::documents::Docx& docx);

// Turns the placeholders of the top-level body paragraphs, visited in order,
// into list instances: consecutive items of one kind share an instance,
// anything else between them starts a new one.
class NumberingPass {
 public:
  // The kind of list a placeholder asks for.
  enum class Kind { None, Decimal, Bullet, Task };

  NumberingPass(ooxpack::documents::numberings::Numberings& numberings,
                const std::vector<std::uint64_t>& taken);

  // The start number of an ordered list that starts elsewhere than 1 before
  // any other ordered list: it gets an instance of its own that starts there.
  void set_first_continued_start(std::optional<std::uint64_t> start);

  // Numbers a paragraph of the body; a table ends the list before it.
  void visit(ooxpack::documents::document::DocumentChild& child);

  // Adds the definitions of the lists started to the part, once the body has
  // been visited.
  void add_definitions();

 private:
  void visit_paragraph(ooxpack::documents::elements::paragraph::Paragraph& paragraph);
  void nested(std::uint64_t placeholder, std::uint64_t ilvl);
  std::uint64_t top_level(std::uint64_t placeholder);
  std::uint64_t start_instance(Kind kind, std::optional<std::uint64_t> start);
  static Kind kind_of(std::uint64_t placeholder);

  // A definition the pass started, made from its kind's only once the body is
  // complete, so that thousands of lists do not each hold nine levels meanwhile:
  // its id and the levels redefined by nested lists, in order.
  struct Started {
    Kind kind;
    std::uint64_t id;
    std::vector<std::pair<std::uint64_t, Kind>> redefined;
  };

  ooxpack::documents::numberings::Numberings& numberings_;
  std::vector<Started> started_;
  std::set<std::uint64_t> taken_;
  std::optional<std::uint64_t> first_continued_start_;
  std::uint64_t next_id_ = 99;
  Kind current_ = Kind::None;
  std::uint64_t last_decimal_id_ = 0;
};

}  // namespace mirvel::writer
