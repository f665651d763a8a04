#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageRestoreCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "restore <page-id|url>";
  cmd->short_help = "Restore an archived page";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
