#include "commands/db/verbs.h"
#include "commands/shared/open_url.h"

namespace quillet::commands {

// Needs no token and sends no request.
Result<void> RunDbOpen(const DbOpenOptions& opts, Session& s) {
  auto url = BrowserURL(s.ctx(), opts.database);
  if (!url) return std::unexpected(url.error());
  return OpenOrPrint(s.ctx(), *url, opts.print);
}

std::unique_ptr<cli::Command> NewDbOpenCmd(RunFn<DbOpenOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <db-id|url>";
  cmd->short_help = "Open a database in the browser";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.Bool("print", 'n', false, "Print the link instead of opening it", &DbOpenOptions::print);
  SetRun<DbOpenOptions>(*cmd, std::move(run), {{&DbOpenOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
