#pragma once

// The check-box state of a task item: a first inline Str holding exactly one
// ballot box, "☐" (unticked) or "☒" (ticked), in the item's first block.

#include "velmora/ast.hpp"

namespace mirvel {

enum class TaskMarker { Unticked, Ticked, None };

// The marker at the start of a list item's blocks, if any.
TaskMarker detect_task_marker(const velmora::Blocks& item);

// A copy of the item's blocks without the first inline of a first Plain or
// Para block (and, with strip_space, without a Space that then comes first).
velmora::Blocks strip_task_first_inline(const velmora::Blocks& item, bool strip_space);

}  // namespace mirvel
