#include "commands/auth/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthSwitchCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "switch [profile]";
  cmd->short_help = "Switch between workspace profiles";
  cmd->args = cli::ArgRule::AtMost(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
