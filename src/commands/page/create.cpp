#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageCreateCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "create <parent-id|url> [prop=value ...]";
  cmd->short_help = "Create a new page";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
