#include "commands/file/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewFileUploadCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "upload <file-path>";
  cmd->short_help = "Upload a file to Notion";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
