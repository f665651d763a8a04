#include "commands/block/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <parent-id|url>";
  cmd->short_help = "List child blocks";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
