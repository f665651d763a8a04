#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageOpenCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <page-id|url>";
  cmd->short_help = "Open a page in the browser";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
