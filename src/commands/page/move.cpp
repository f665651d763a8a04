#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageMoveCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "move <page-id|url>";
  cmd->short_help = "Move a page to a new parent";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
