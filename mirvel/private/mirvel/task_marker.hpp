#pragma once

// The check-box state of a task-list item: a Str holding a single ballot box
// ("☐" unticked, "☒" ticked) as the first inline of the item's first block.

#include "velmora/ast.hpp"

namespace mirvel {

enum class TaskMarker { Unticked, Ticked, NoMarker };

// The marker of one list item (its blocks).
TaskMarker detect_task_marker(const velmora::Blocks& blocks);

// The item's blocks without the first inline of its first block and, when
// strip_space is set, without the Space that then comes first. Only a first
// block that is Plain or Para with at least one inline changes. Callers that
// keep their blocks pass a copy.
velmora::Blocks strip_task_first_inline(velmora::Blocks blocks, bool strip_space);

}  // namespace mirvel
