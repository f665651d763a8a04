/*
 * Builds the `db` command as a bare parent: it gets a name and help but no flags or run handler,
 * and its verbs come from other factories.
 */
#include "commands/db/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "db";
  cmd->short_help = "Work with databases";
  cmd->Add(NewDbListCmd());
  cmd->Add(NewDbViewCmd());
  cmd->Add(NewDbCreateCmd());
  cmd->Add(NewDbUpdateCmd());
  cmd->Add(NewDbAddCmd());
  cmd->Add(NewDbAddBulkCmd());
  cmd->Add(NewDbQueryCmd());
  cmd->Add(NewDbOpenCmd());
  cmd->Add(NewDbExportCmd());
  return cmd;
}

}  // namespace quillet::commands
