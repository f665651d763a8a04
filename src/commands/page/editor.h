#pragma once
// Running the user's editor on the page edit file.
#include <string>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// --editor, else VISUAL, else EDITOR (each when not empty), else "vi".
std::string ChooseEditor(const Context& ctx, const std::string& flag);

// Starts `editor` with `file` as its last argument, on the process's own terminal and with
// the run's environment, and waits for it. A plain program name is looked up on the run's
// PATH (absolute entries only) and started directly; a setting with arguments or other shell
// text ("code --wait") runs as git runs it: sh -c '<editor> "$@"' <editor> <file>.
Result<void> RunEditor(const Context& ctx, const std::string& editor, const std::string& file);

}  // namespace quillet::commands
