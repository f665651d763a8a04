#pragma once
#include "cli/command.h"

namespace quillet::commands {

// Registers what shell completion offers for the values of the program's flags and for its
// arguments: fixed sets (formats, types, sort directions …), profile names from the profile
// file, and, when a token is available, property names from a database's schema and pages
// and databases found by their title. A request made for completion has a short time-out,
// and any failure simply offers nothing.
void AddCompletions(cli::Command& root);

}  // namespace quillet::commands
