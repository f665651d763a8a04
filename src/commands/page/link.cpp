#include "commands/page/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageLinkCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "link <page-id|url>";
  cmd->short_help = "Link a page via a relation property";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
