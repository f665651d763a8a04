#include "commands/user/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewUserGetCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <user-id>";
  cmd->short_help = "Get user details";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
