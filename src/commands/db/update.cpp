#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbUpdateCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "update <db-id|url>";
  cmd->short_help = "Update a database";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
