#include "commands/db/verbs.h"
#include "commands/page/open_url.h"

namespace quillet::commands {

// Needs no token and sends no request.
Result<void> RunDbOpen(const DbOpenOptions& opts, Session& s) {
  return openURL(s.ctx(), BrowserURL(s.ctx(), opts.database));
}

std::unique_ptr<cli::Command> NewDbOpenCmd(RunFn<DbOpenOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <db-id|url>";
  cmd->short_help = "Open a database in the browser";
  cmd->args = cli::ArgRule::Exactly(1);
  SetRun<DbOpenOptions>(*cmd, std::move(run), {{&DbOpenOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
