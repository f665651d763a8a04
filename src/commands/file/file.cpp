/*
 * Builds the `file` command, which only groups `list` and `upload`; each is made by its own
 * factory.
 */
#include "commands/file/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewFileCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "file";
  cmd->short_help = "Work with file uploads";
  cmd->Add("list", [] { return NewFileListCmd(); });
  cmd->Add("upload", [] { return NewFileUploadCmd(); });
  return cmd;
}

}  // namespace quillet::commands
