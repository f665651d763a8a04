#pragma once
// Running the user's editor on the page edit file.
#include <string>
#include <vector>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// --editor, else VISUAL, else EDITOR (each when not empty), else "vi".
std::string ChooseEditor(const Context& ctx, const std::string& flag);

// The editor as it will be started: the program and its arguments before the file.
struct EditorCommand {
  std::string program;
  std::vector<std::string> args;
  bool shell = false;  // started through sh, which searches the PATH itself
};

// A plain program name is looked up on the run's PATH (absolute entries only), so that a
// missing editor fails before anything is fetched; a setting with arguments or other shell
// text ("code --wait") runs as git runs it: sh -c '<editor> "$@"' <editor> <file>.
Result<EditorCommand> ResolveEditor(const Context& ctx, const std::string& editor);

// Starts the editor with `file` as its last argument, on the process's own terminal and with
// the run's environment, and waits for it.
Result<void> RunEditor(const Context& ctx, EditorCommand editor, const std::string& file);

}  // namespace quillet::commands
