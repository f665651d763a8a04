#include "commands/comment/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentReplyCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "reply <comment-id> <text>";
  cmd->short_help = "Reply to a comment in the same thread";
  cmd->args = cli::ArgRule::Exactly(2);
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
