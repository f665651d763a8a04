#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPagePropsCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "props <page-id|url> [property-id]";
  cmd->short_help = "Show page properties";
  cmd->args = cli::ArgRule::Between(1, 2);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
