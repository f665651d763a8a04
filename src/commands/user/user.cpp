/*
 * Assembles the "user" command from its verbs, each added as a callable that builds it with its
 * default run function.
 */
#include "commands/user/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewUserCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "user";
  cmd->short_help = "User information";
  cmd->Add("me", [] { return NewUserMeCmd(); });
  cmd->Add("list", [] { return NewUserListCmd(); });
  cmd->Add("get", [] { return NewUserGetCmd(); });
  return cmd;
}

}  // namespace quillet::commands
