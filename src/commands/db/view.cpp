/*
 * Shows one database's schema for `quillet db view`. A client that speaks the latest version goes
 * to ShowDatabaseSources, which also takes the --source value; an older one fetches the database
 * with GetDatabase and prints it with ShowDatabase.
 */
#include <boost/json.hpp>

#include "commands/completion_values.h"
#include "commands/db/verbs.h"
#include "commands/shared/database_view.h"
#include "commands/source_arg.h"
#include "core/try.h"
#include "render/json.h"
#include "util/resolve_id.h"

namespace quillet::commands {

Result<void> RunDbView(const DbViewOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  // A database argument that does not resolve to an ID ends the run here, before the database is
  // asked for.
  auto db_id = util::ResolveIDArg(opts.database);
  if (!db_id) return std::unexpected(db_id.error());
  if (client->SpeaksLatest()) return ShowDatabaseSources(*client, *db_id, opts.source, s);
  if (!opts.source.empty()) {
    // Lets the door move the run to the version that has sources.
    auto needs = client::ResolveDatabase(*client, *db_id, opts.source);
    // Only a failure matters here: the resolved value is dropped, and on success the plain lookup
    // below still runs.
    if (!needs) return std::unexpected(needs.error());
  }
  auto db = client->GetDatabase(*db_id);
  if (!db) return Wrap("get database", db.error());
  return ShowDatabase(*db, s);
}

std::unique_ptr<cli::Command> NewDbViewCmd(RunFn<DbViewOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <db-id|url>";
  cmd->short_help = "Show database schema";
  cmd->long_help =
      "Display the schema (columns/fields) of a database.\n\n"
      "Examples:\n"
      "  quillet db view 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet db view https://www.notion.so/myworkspace/1429989fe8ac4effbc8f57f56486db54";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->formats = kTableFormats;
  AddSourceFlag(*cmd, &DbViewOptions::source);
  cmd->args_completer = FirstArgumentByTitle("database");
  // Exactly(1) guarantees the single positional argument that is stored in `database`.
  SetRun<DbViewOptions>(*cmd, std::move(run), {{&DbViewOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
