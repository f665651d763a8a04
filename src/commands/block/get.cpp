#include "commands/block/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockGetCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <block-id|url>";
  cmd->short_help = "Get a specific block";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
