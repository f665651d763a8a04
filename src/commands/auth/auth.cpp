/*
 * Builds the `auth` command, which has no run function of its own here. Each subcommand is
 * registered as a name and a function that builds it.
 */
#include "commands/auth/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "auth";
  cmd->short_help = "Authenticate with Notion";
  cmd->Add("login", [] { return NewAuthLoginCmd(); });
  cmd->Add("status", [] { return NewAuthStatusCmd(); });
  cmd->Add("logout", [] { return NewAuthLogoutCmd(); });
  cmd->Add("doctor", [] { return NewAuthDoctorCmd(); });
  cmd->Add("switch", [] { return NewAuthSwitchCmd(); });
  return cmd;
}

}  // namespace quillet::commands
