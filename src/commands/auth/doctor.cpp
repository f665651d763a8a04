#include "commands/auth/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewAuthDoctorCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "doctor";
  cmd->short_help = "Check authentication and API connectivity";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
