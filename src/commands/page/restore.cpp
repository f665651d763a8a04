#include "commands/page/archive.h"
#include "commands/page/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageRestoreCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "restore <page-id|url>";
  cmd->short_help = "Restore an archived page";
  cmd->long_help =
      "Unarchive a Notion page (reverse of delete).\n"
      "\n"
      "Examples:\n"
      "  quillet page restore abc123";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = [](cli::Invocation& inv) { return setArchived(inv, false); };
  return cmd;
}

}  // namespace quillet::commands
