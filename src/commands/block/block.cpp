/*
 * Builds the `block` command, which only groups the verbs that act on blocks.
 */
#include "commands/block/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "block";
  cmd->short_help = "Work with content blocks";
  // Lambdas are needed because the constructors have a defaulted run argument, which a plain
  // function pointer would not fill in.
  cmd->Add("list", [] { return NewBlockListCmd(); });
  cmd->Add("get", [] { return NewBlockGetCmd(); });
  cmd->Add("append", [] { return NewBlockAppendCmd(); });
  cmd->Add("insert", [] { return NewBlockInsertCmd(); });
  cmd->Add("update", [] { return NewBlockUpdateCmd(); });
  cmd->Add("delete", [] { return NewBlockDeleteCmd(); });
  cmd->Add("move", [] { return NewBlockMoveCmd(); });
  return cmd;
}

}  // namespace quillet::commands
