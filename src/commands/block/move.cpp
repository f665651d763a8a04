#include "commands/block/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockMoveCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "move <block-id|url>";
  cmd->short_help = "Move a block to a new position";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
