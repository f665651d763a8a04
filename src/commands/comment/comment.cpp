/*
 * Builds the parent "comment" command and hangs the list, add, get and reply commands under it,
 * each with its default run function.
 */
#include "commands/comment/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewCommentCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "comment";
  cmd->short_help = "Work with comments";
  cmd->Add(NewCommentListCmd());
  cmd->Add(NewCommentAddCmd());
  cmd->Add(NewCommentGetCmd());
  cmd->Add(NewCommentReplyCmd());
  return cmd;
}

}  // namespace quillet::commands
