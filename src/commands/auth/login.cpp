#include "commands/auth/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthLoginCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "login";
  cmd->short_help = "Log in to Notion";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
