/*
 * Sets up the `db update` command and carries it out. NewDbUpdateCmd ties the flags and the one
 * argument to DbUpdateOptions; RunDbUpdate turns them into a body with a title, properties or
 * both. When the client does not speak the latest version, that body goes out as one PATCH;
 * otherwise the title goes to the database and the properties to a data source, in separate
 * PATCHes, with the target resolved before the first.
 */
#include <boost/json.hpp>
#include <optional>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/db/shared/schema.h"
#include "commands/db/verbs.h"
#include "commands/source_arg.h"
#include "core/try.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

}  // namespace

Result<void> RunDbUpdate(const DbUpdateOptions& opts, Session& s) {
  // The token is checked first, before the arguments; the client's first request comes later.
  QUILLET_TRY_DEREF(client::Client & client, s.Client());
  QUILLET_TRY(const std::string db_id, util::ResolveIDArg(opts.database));

  json::object body;
  // An empty title counts as not given, so this command cannot blank one.
  if (std::string title = opts.title; !title.empty()) body["title"] = util::PlainRichText(title);
  if (std::string specs = opts.add_prop; !specs.empty()) {
    json::object properties;
    if (auto added = AddPropSpecs(properties, specs); !added) return added;
    body["properties"] = std::move(properties);
  }
  // The source only says where to write, so giving it alone ends here too.
  if (body.empty())
    return Fail(ErrorKind::kUsage, "nothing to update. Specify --title or --add-prop");

  if (!client.SpeaksLatest()) {
    if (!opts.source.empty()) {
      // Lets the door move the run to the version that has sources.
      auto needs = client::ResolveDatabase(client, db_id, opts.source);
      if (!needs) return std::unexpected(needs.error());
    }
    auto reply = client.Patch("/v1/databases/" + util::PathEscape(db_id), body);
    if (!reply) return Wrap("update database", reply.error());
    if (s.JsonMode()) return s.PrintReply(*reply);
    s.ctx().Out() << "✓ Database updated\n";
    return {};
  }

  // The container takes its own fields (the title); the schema belongs to a data source,
  // which is chosen before anything is written.
  json::value* properties = body.if_contains("properties");
  auto target = properties != nullptr ? ResolveDbArg(client, db_id, opts.source, "get database")
                                      : [&]() -> Result<client::DatabaseTarget> {
    auto found = client::ResolveDatabase(client, db_id, opts.source, true);
    if (!found && found.error().kind() != ErrorKind::kUsage)
      return Wrap("get database", found.error());
    return found;
  }();
  if (!target) return std::unexpected(target.error());
  if (properties != nullptr) {
    // Done before the first PATCH, so a failure here leaves the title unchanged as well.
    if (auto related = client::RelationsToSources(client, properties->get_object()); !related)
      return related;
  }
  const std::string database_id = target->database_id;
  // Holds the latest successful reply and, until the schema is sent, also tells whether the title
  // was changed.
  std::optional<std::string> reply;
  if (const json::value* title = body.if_contains("title")) {
    json::object container{{"title", *title}};
    auto patched = client.Patch("/v1/databases/" + util::PathEscape(database_id), container);
    if (!patched) return Wrap("update database", patched.error());
    reply = std::move(*patched);
  }
  if (properties != nullptr) {
    // Moves the properties out of `body`, which is not read again; the title above was copied.
    json::object schema{{"properties", std::move(*properties)}};
    auto patched = client.Patch(client::SchemaPath(client, *target), schema);
    // The two writes are not one transaction: nothing undoes the title when the second fails, so
    // the message says that it was changed.
    if (!patched)
      return Wrap(reply ? "update data source (the title was changed)" : "update data source",
                  patched.error());
    reply = std::move(*patched);
  }
  // `reply` is set by now: `body` was not empty and holds nothing but a title or properties, so at
  // least one PATCH ran. After both, the schema's reply is the one printed.
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.ctx().Out() << "✓ Database updated\n";
  return {};
}

std::unique_ptr<cli::Command> NewDbUpdateCmd(RunFn<DbUpdateOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "update <db-id|url>";
  cmd->short_help = "Update a database";
  cmd->long_help =
      "Update a database title or add/modify properties.\n\n"
      "Examples:\n"
      "  quillet db update 1429989fe8ac4effbc8f57f56486db54 --title \"New Title\"\n"
      "  quillet db update 1429989fe8ac4effbc8f57f56486db54 --add-prop \"Priority:select\"";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("title", 0, "", "New database title", &DbUpdateOptions::title)
      .String("add-prop", 0, "", "Add properties as name:type,... (e.g. Priority:select)",
              &DbUpdateOptions::add_prop);
  AddSourceFlag(*cmd, &DbUpdateOptions::source);
  cmd->args_completer = FirstArgumentByTitle("database");
  // The list of positional fields has to agree with the argument rule above: one field, exactly
  // one argument.
  SetRun<DbUpdateOptions>(*cmd, std::move(run), {{&DbUpdateOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
