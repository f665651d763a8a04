#include "commands/block/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockDeleteCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "delete <block-id ...>";
  cmd->short_help = "Delete one or more blocks";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
