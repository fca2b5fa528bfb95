#pragma once

// The dispatcher of the page's commands: the shell hands it every invocation whose name is not one
// of its own services'. Inline commands run and answer on the calling thread before it returns;
// task commands run on a thread of their own and answer from there. Every invocation is answered
// exactly once.

#include "tavlore_lib/application.hpp"
#include "tavlore_lib/shell.hpp"

namespace tavlore_lib {

// Runs the command, or returns false, answering nothing, when its name is none of the
// application's (names match exactly); the shell then rejects it with command_not_found.
bool dispatch(Application& app, Invocation invocation);

}  // namespace tavlore_lib
