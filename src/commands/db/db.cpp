/*
 * Builds the `db` command and attaches its verbs, each through a factory. The lambdas are needed
 * because the verb functions have a run parameter with a default, which a plain function pointer
 * would lose.
 */
#include "commands/db/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "db";
  cmd->short_help = "Work with databases";
  cmd->Add("list", [] { return NewDbListCmd(); });
  cmd->Add("view", [] { return NewDbViewCmd(); });
  cmd->Add("create", [] { return NewDbCreateCmd(); });
  cmd->Add("update", [] { return NewDbUpdateCmd(); });
  cmd->Add("add", [] { return NewDbAddCmd(); });
  cmd->Add("add-bulk", [] { return NewDbAddBulkCmd(); });
  cmd->Add("query", [] { return NewDbQueryCmd(); });
  cmd->Add("open", [] { return NewDbOpenCmd(); });
  cmd->Add("export", [] { return NewDbExportCmd(); });
  return cmd;
}

}  // namespace quillet::commands
