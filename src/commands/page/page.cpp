/*
 * Builds the parent command for everything done to pages. It sets no run function of its own and
 * registers each subcommand as a name with a factory.
 */
#include "commands/page/verbs.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewPageCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "page";
  cmd->short_help = "Work with Notion pages";
  // The lambda calls the factory with no argument, so the default run function applies; a plain
  // function pointer would not carry that default.
  cmd->Add("view", [] { return NewPageViewCmd(); });
  cmd->Add("list", [] { return NewPageListCmd(); });
  cmd->Add("create", [] { return NewPageCreateCmd(); });
  cmd->Add("delete", [] { return NewPageDeleteCmd(); });
  cmd->Add("restore", [] { return NewPageRestoreCmd(); });
  cmd->Add("move", [] { return NewPageMoveCmd(); });
  cmd->Add("open", [] { return NewPageOpenCmd(); });
  cmd->Add("set", [] { return NewPageSetCmd(); });
  cmd->Add("props", [] { return NewPagePropsCmd(); });
  cmd->Add("link", [] { return NewPageLinkCmd(); });
  cmd->Add("unlink", [] { return NewPageUnlinkCmd(); });
  cmd->Add("edit", [] { return NewPageEditCmd(); });
  return cmd;
}

}  // namespace quillet::commands
