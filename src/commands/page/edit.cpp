#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageEditCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "edit <page-id|url>";
  cmd->short_help = "Edit a page in your text editor";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
