/*
 * Assembles the `auth` parent command; it sets no run function itself, and each verb's constructor
 * is called with its default run function.
 */
#include "commands/auth/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "auth";
  cmd->short_help = "Authenticate with Notion";
  cmd->Add(NewAuthLoginCmd());
  cmd->Add(NewAuthStatusCmd());
  cmd->Add(NewAuthLogoutCmd());
  cmd->Add(NewAuthDoctorCmd());
  cmd->Add(NewAuthSwitchCmd());
  return cmd;
}

}  // namespace quillet::commands
