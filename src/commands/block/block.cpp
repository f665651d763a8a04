/*
 * Assembles the `block` parent command; it sets no run function itself, and the verbs are added in
 * the order written here.
 */
#include "commands/block/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewBlockCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "block";
  cmd->short_help = "Work with content blocks";
  cmd->Add(NewBlockListCmd());
  cmd->Add(NewBlockGetCmd());
  cmd->Add(NewBlockAppendCmd());
  cmd->Add(NewBlockInsertCmd());
  cmd->Add(NewBlockUpdateCmd());
  cmd->Add(NewBlockDeleteCmd());
  cmd->Add(NewBlockMoveCmd());
  return cmd;
}

}  // namespace quillet::commands
