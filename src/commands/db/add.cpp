/*
 * Adds one row to a database from name=value arguments. The command binds its first argument to
 * the database and the rest to the assignments, and the run function turns those into a single
 * page posted to the service. The arguments carry no types, so the database's schema has to be
 * resolved before any value can be built.
 */
#include <boost/json.hpp>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/db/shared/schema.h"
#include "commands/db/verbs.h"
#include "commands/property_args.h"
#include "commands/source_arg.h"
#include "commands/value_lookups.h"
#include "core/try.h"
#include "export/rows.h"
#include "properties/value.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

using exporting::PropertiesOf;
namespace {

namespace json = boost::json;

}  // namespace

Result<void> RunDbAdd(const DbAddOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string db_id, util::ResolveIDArg(opts.database));
  // Comes before the database is resolved, so a refused assignment ends the run without the schema
  // being fetched.
  if (auto checked = CheckAssignments(opts.assignments); !checked) return checked;
  auto target = ResolveDbArg(*client, db_id, opts.source, "get database schema");
  if (!target) return std::unexpected(target.error());
  // Points into target->schema rather than copying it, so target has to stay alive and unmoved
  // while schema is in use.
  const json::object* schema = PropertiesOf(target->schema);

  auto properties =
      SchemaPropertyValues(schema, opts.assignments, ServiceLookups(*client, s.ctx()));
  if (!properties) return std::unexpected(properties.error());

  json::object body;
  body["parent"] = client::RowParent(*client, *target);
  body["properties"] = std::move(*properties);
  auto reply = client->Post("/v1/pages", body);
  if (!reply) return Wrap("add row", reply.error());
  auto page = client::DecodeObject(*reply);
  if (!page) return Wrap("parse response", page.error());
  // JSON mode ends here with the service's reply; the lines below are the view for people.
  if (s.JsonMode()) return s.PrintJSON(*page, *reply);

  render::Title(s.ctx(), "✓", "Row added");
  render::Field(s.ctx(), "ID", util::StringMember(*page, "id"));
  // A reply without a URL leaves the line out instead of printing an empty field.
  if (std::string url = util::StringMember(*page, "url"); !url.empty())
    render::Field(s.ctx(), "URL", url);
  return {};
}

std::unique_ptr<cli::Command> NewDbAddCmd(RunFn<DbAddOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add <db-id|url> <prop=value ...>";
  cmd->short_help = "Add a row to a database";
  cmd->long_help =
      "Add a new row (page) to a database with property values.\n\n"
      "The CLI fetches the database schema to determine property types automatically.\n\n"
      "Examples:\n"
      "  quillet db add 1429989fe8ac4effbc8f57f56486db54 \"Name=My Task\" \"Status=Todo\"\n"
      "  quillet db add 1429989fe8ac4effbc8f57f56486db54 \"Name=Meeting\" \"Date=2026-03-01\" \"Priority=High\"";
  cmd->args = cli::ArgRule::AtLeast(2);
  AddSourceFlag(*cmd, &DbAddOptions::source);
  cmd->args_completer = FirstArgumentByTitle("database", PropertyAssignments(false));
  SetRun<DbAddOptions>(*cmd, std::move(run),
                       {.each = {&DbAddOptions::database}, .rest = &DbAddOptions::assignments});
  return cmd;
}

}  // namespace quillet::commands
