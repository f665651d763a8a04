#pragma once
#include "cli/command.h"

namespace quillet::commands {

// The program's help topics: `help environment`, `help exit-codes` (and the man pages made
// from them). A new topic is one more entry here.
void AddHelpTopics(cli::Command& root);

}  // namespace quillet::commands
