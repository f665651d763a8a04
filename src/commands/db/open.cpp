#include "commands/db/verbs.h"
#include "commands/page/open_url.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbOpenCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <db-id|url>";
  cmd->short_help = "Open a database in the browser";
  cmd->args = cli::ArgRule::Exactly(1);
  // Needs no token and sends no request.
  cmd->run = [](cli::Invocation& inv) {
    return openURL(inv.ctx, BrowserURL(inv.ctx, inv.args[0]));
  };
  return cmd;
}

}  // namespace quillet::commands
