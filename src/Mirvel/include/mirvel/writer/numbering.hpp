#pragma once

// The numbering of a written document: the reference document's list
// definitions give way to the writer's, and the placeholder list ids of the
// top-level body become list instances.

#include <cstdint>
#include <optional>
#include <vector>

#include "ooxpack/documents.hpp"

namespace mirvel::writer {

// Replaces the list definitions of `docx` by the empty list (id 1000) and
// those that its styles refer to (kept so that their paragraphs stay
// numbered; an abstract definition whose id the writer needs is renumbered).
// Returns the ids the numbering pass must not hand out.
std::vector<std::uint64_t> replace_numbering(ooxpack::documents::Docx& docx);

// Turns the placeholders of the top-level body paragraphs into list
// instances: consecutive items of one kind share an instance, anything else
// between them starts a new one. `first_continued_start` is the start number
// of an ordered list that starts elsewhere than 1 before any other ordered
// list: it gets an instance of its own that starts there.
void number_lists(ooxpack::documents::Docx& docx, const std::vector<std::uint64_t>& taken,
                  std::optional<std::uint64_t> first_continued_start);

}  // namespace mirvel::writer
