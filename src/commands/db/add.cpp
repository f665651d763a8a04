#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbAddCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add <db-id|url> <prop=value ...>";
  cmd->short_help = "Add a row to a database";
  cmd->args = cli::ArgRule::AtLeast(2);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
