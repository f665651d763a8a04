#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbQueryCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "query <db-id|url>";
  cmd->short_help = "Query a database with filters and sorts";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
