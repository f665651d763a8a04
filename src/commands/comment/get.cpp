#include "commands/comment/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentGetCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <comment-id>";
  cmd->short_help = "Get a comment by ID";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
