#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbCreateCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "create <parent-id|url>";
  cmd->short_help = "Create a new database";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
