#include "commands/api/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewApiCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "api <method> <path> [--body <json>]";
  cmd->short_help = "Make a raw API request";
  cmd->args = cli::ArgRule::AtLeast(2);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
