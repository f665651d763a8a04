#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbViewCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <db-id|url>";
  cmd->short_help = "Show database schema";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
