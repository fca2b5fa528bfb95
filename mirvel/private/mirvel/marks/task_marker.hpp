#pragma once

// The check-box state of a task-list item. In the document model it is a Str
// holding a single ballot box ("☐" unticked, "☒" ticked) as the first inline
// of the item's first block. The writer writes it as a check-box content
// control showing that box; an editor may keep the control or save only its
// glyph, a run whose first text starts with the box.

#include <cstdint>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/documents/elements/structured_data_tag.hpp"
#include "velmora/ast.hpp"

namespace mirvel::marks::task_marker {

enum class TaskMarker { Unticked, Ticked, NoMarker };

// The marker of one list item (its blocks), which its first block holds.
TaskMarker detect_task_marker(const velmora::Blocks& blocks);
TaskMarker detect_task_marker(const velmora::Block& first);

// The item's blocks without the first inline of its first block and, when
// strip_space is set, without the Space that then comes first. Only a first
// block that is Plain or Para with at least one inline changes. Callers that
// keep their blocks pass a copy.
velmora::Blocks strip_task_first_inline(velmora::Blocks blocks, bool strip_space);
void strip_task_first_inline(velmora::Block& first, bool strip_space);

// The form the writer gives the marker: a check-box content control showing
// "☒" (checked) or "☐" in MS Gothic.
ooxpack::documents::elements::structured_data_tag::StructuredDataTag checkbox_tag(bool checked,
                                                                                  std::uint64_t id);

// Whether the paragraph starts with the marker in any form it is saved in: a
// check-box control, or a run whose first text is a ballot box alone or
// followed by white space.
bool starts_with_marker(const ooxpack::documents::elements::paragraph::Paragraph& paragraph);

}  // namespace mirvel::marks::task_marker
