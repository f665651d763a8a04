#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageViewCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <page-id|url>";
  cmd->short_help = "View a page's content";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
