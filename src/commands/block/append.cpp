#include "commands/block/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockAppendCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "append <parent-id|url> [text]";
  cmd->short_help = "Append blocks to a page";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
