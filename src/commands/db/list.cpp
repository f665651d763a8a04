#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list";
  cmd->short_help = "List accessible databases";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
