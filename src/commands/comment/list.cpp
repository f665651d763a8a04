#include "commands/comment/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <page-id|url>";
  cmd->short_help = "List comments on a page";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
