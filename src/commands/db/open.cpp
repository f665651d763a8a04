#include "client/data_sources.h"
#include "commands/completion_values.h"
#include "commands/db/verbs.h"
#include "commands/shared/open_url.h"
#include "commands/source_arg.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

// Under 2022-06-28 it needs no token and sends no request. Under 2026-03-11 the argument may
// name a data source, whose database is what a browser opens: the service is asked for it
// when a token is there (its answer, else the link made from the argument).
Result<void> RunDbOpen(const DbOpenOptions& opts, Session& s) {
  auto url = BrowserURL(s.ctx(), opts.database);
  if (!url) return std::unexpected(url.error());
  if (s.Latest() && s.Token()) {
    auto session_client = s.Client();
    auto id = util::ResolveIDArg(opts.database);
    if (session_client && id) {
      auto target = client::ResolveDatabase(**session_client, *id, opts.source, true);
      if (!target && target.error().kind() == ErrorKind::kUsage)
        return std::unexpected(target.error());
      if (target) {
        const boost::json::object& shown =
            target->database.empty() ? target->schema : target->database;
        if (std::string found = util::StringMember(shown, "url"); !found.empty()) url = found;
      }
    }
  }
  return OpenOrPrint(s.ctx(), *url, opts.print);
}

std::unique_ptr<cli::Command> NewDbOpenCmd(RunFn<DbOpenOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <db-id|url>";
  cmd->short_help = "Open a database in the browser";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.Bool("print", 'n', false, "Print the link instead of opening it",
                  &DbOpenOptions::print);
  AddSourceFlag(*cmd, &DbOpenOptions::source);
  cmd->args_completer = FirstArgumentByTitle("database");
  SetRun<DbOpenOptions>(*cmd, std::move(run), {{&DbOpenOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
