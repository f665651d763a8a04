#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageSetCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "set <page-id|url> <key=value ...>";
  cmd->short_help = "Set page properties";
  cmd->args = cli::ArgRule::AtLeast(2);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
