#pragma once

// The command dispatcher behind mirvel_run: the argument vector parsed, the
// command's input read, its conversion run through the pipeline and its
// output written.

#include <string>
#include <vector>

namespace mirvel::commands {

// Runs one command given as a command-line style argument vector (program
// name first). Returns when the command is done; every problem ends it with
// a velmora::Failure carrying the message for the host.
void run(const std::vector<std::string>& arguments);

}  // namespace mirvel::commands
