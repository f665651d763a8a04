#pragma once
#include "cli/command.h"

namespace quillet::commands {

// The global flags that shape how output meets a terminal: --color auto|always|never,
// --no-pager, --wide.
void AddOutputFlags(cli::Command& root);

// Runs a handler with the run's output prepared from those flags: the colour decision,
// whole table cells, and, on a terminal, long output through the pager (never for the
// commands that talk with the user while they run).
Result<void> RunWithOutputSettings(cli::Invocation& inv, const cli::Handler& handler);

}  // namespace quillet::commands
