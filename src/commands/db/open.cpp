#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbOpenCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <db-id|url>";
  cmd->short_help = "Open a database in the browser";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
