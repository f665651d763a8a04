#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list [parent-id]";
  cmd->short_help = "List pages";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
