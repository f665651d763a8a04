/*
 * Builds the parent "page" command and adds each verb's command under it; calling those
 * constructors without an argument picks the default run function that verbs.h declares for each
 * verb.
 */
#include "commands/page/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "page";
  cmd->short_help = "Work with Notion pages";
  cmd->Add(NewPageViewCmd());
  cmd->Add(NewPageListCmd());
  cmd->Add(NewPageCreateCmd());
  cmd->Add(NewPageDeleteCmd());
  cmd->Add(NewPageRestoreCmd());
  cmd->Add(NewPageMoveCmd());
  cmd->Add(NewPageOpenCmd());
  cmd->Add(NewPageSetCmd());
  cmd->Add(NewPagePropsCmd());
  cmd->Add(NewPageLinkCmd());
  cmd->Add(NewPageUnlinkCmd());
  cmd->Add(NewPageEditCmd());
  return cmd;
}

}  // namespace quillet::commands
