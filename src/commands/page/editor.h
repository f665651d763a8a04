#pragma once
// Running the user's editor on the page edit file.
#include <string>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// --editor, else VISUAL, else EDITOR (each when not empty), else "vi".
std::string ChooseEditor(const Context& ctx, const std::string& flag);

// Starts `editor` as one program name (never through a shell, never split at spaces) with
// `file` as its only argument, on the process's own terminal and with the run's environment,
// and waits for it. Names without a slash are looked up on the run's PATH.
Result<void> RunEditor(const Context& ctx, const std::string& editor, const std::string& file);

}  // namespace quillet::commands
