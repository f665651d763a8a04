#include "commands/search/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewSearchCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "search [query]";
  cmd->short_help = "Search pages and databases";
  cmd->args = cli::ArgRule::Any();
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
