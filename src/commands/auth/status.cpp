#include "commands/auth/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthStatusCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "status";
  cmd->short_help = "Show authentication status";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
