#include "commands/comment/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentAddCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add <page-id|url> <text>";
  cmd->short_help = "Add a comment to a page";
  cmd->args = cli::ArgRule::Exactly(2);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
