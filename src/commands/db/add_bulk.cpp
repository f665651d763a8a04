#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbAddBulkCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add-bulk <db-id|url>";
  cmd->short_help = "Bulk add rows from a JSON file";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
