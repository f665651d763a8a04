#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageUnlinkCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "unlink <page-id|url>";
  cmd->short_help = "Remove a relation link from a page";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
