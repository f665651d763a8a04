#include "commands/auth/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthLogoutCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "logout [profile]";
  cmd->short_help = "Log out of Notion";
  cmd->args = cli::ArgRule::AtMost(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
