/*
 * Builds the parent command for comments and attaches its verbs, each through a lambda that
 * creates the subcommand with its default run function.
 */
#include "commands/comment/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "comment";
  cmd->short_help = "Work with comments";
  cmd->Add("list", [] { return NewCommentListCmd(); });
  cmd->Add("add", [] { return NewCommentAddCmd(); });
  cmd->Add("get", [] { return NewCommentGetCmd(); });
  cmd->Add("reply", [] { return NewCommentReplyCmd(); });
  return cmd;
}

}  // namespace quillet::commands
