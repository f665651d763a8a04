#include "commands/block/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockInsertCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "insert <parent-id|url> [text]";
  cmd->short_help = "Insert a block after a specific block";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
