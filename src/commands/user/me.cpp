#include "commands/user/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewUserMeCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "me";
  cmd->short_help = "Show current bot user";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
