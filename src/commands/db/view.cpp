#include <boost/json.hpp>

#include "export/rows.h"
#include "commands/db/shared/schema.h"
#include "commands/source_arg.h"
#include "commands/db/verbs.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

using exporting::PropertiesOf;
namespace {

namespace json = boost::json;

void SchemaTable(Session& s, const json::object& db);
Result<void> ViewContainer(Session& s, client::Client& c, const std::string& id,
                           const std::string& source);

}  // namespace

Result<void> RunDbView(const DbViewOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto db_id = util::ResolveIDArg(opts.database);
  if (!db_id) return std::unexpected(db_id.error());
  if (client->SpeaksLatest()) return ViewContainer(s, *client, *db_id, opts.source);
  if (!opts.source.empty()) {
    // Lets the door move the run to the version that has sources.
    auto needs = client::ResolveDatabase(*client, *db_id, opts.source);
    if (!needs) return std::unexpected(needs.error());
  }
  auto db = client->GetDatabase(*db_id);
  if (!db) return Wrap("get database", db.error());
  if (s.JsonMode()) return s.PrintJSON(*db);

  render::Title(s.ctx(), "🗃️", render::ExtractTitle(*db));
  render::Separator(s.ctx());
  render::Field(s.ctx(), "ID", util::StringMember(*db, "id"));
  if (std::string url = util::StringMember(*db, "url"); !url.empty()) render::Field(s.ctx(), "URL", url);
  s.ctx().Out() << "\n";
  SchemaTable(s, *db);
  return {};
}

namespace {

void SchemaTable(Session& s, const json::object& db) {
  const json::object* props = PropertiesOf(db);
  if (props == nullptr || props->empty()) return;
  std::vector<std::vector<std::string>> rows;
  for (const auto& kv : *props) {
    if (!kv.value().is_object()) continue;
    const auto& def = kv.value().get_object();
    std::string type = util::StringMember(def, "type");
    rows.push_back({std::string(kv.key()), type, extractSchemaOptions(def, type)});
  }
  render::Table(s.ctx(), {"PROPERTY", "TYPE", "OPTIONS"}, rows, 0);
}

}  // namespace

namespace {

// 2026-03-11: the container with its sources, and the schema of the one chosen (or the only
// one). A database of several without --source shows its sources and no schema.
Result<void> ViewContainer(Session& s, client::Client& c, const std::string& id,
                           const std::string& source) {
  auto target = client::ResolveDatabase(c, id, source, true);
  if (!target) {
    if (target.error().kind() == ErrorKind::kUsage) return std::unexpected(target.error());
    return Wrap("get database", target.error());
  }
  if (target->source_id.empty() && target->sources.size() == 1) {
    if (auto loaded = client::LoadSource(c, *target, target->sources.front()); !loaded)
      return Wrap("get data source", loaded.error());
  }
  const bool has_schema = !target->source_id.empty();
  if (s.JsonMode()) return s.PrintJSON(has_schema ? target->schema : target->database);

  render::Title(s.ctx(), "🗃️", target->Title().empty() ? "(untitled)" : target->Title());
  render::Separator(s.ctx());
  render::Field(s.ctx(), "ID", target->database_id);
  const json::object& shown = target->database.empty() ? target->schema : target->database;
  if (std::string url = util::StringMember(shown, "url"); !url.empty()) render::Field(s.ctx(), "URL", url);
  for (const client::DataSourceRef& ref : target->sources) {
    const bool chosen = ref.id == target->source_id && target->sources.size() > 1;
    render::Field(s.ctx(), "Data source",
                  (ref.name.empty() ? std::string("(untitled)") : ref.name) + "  " + ref.id +
                      (chosen ? "  (shown)" : ""));
  }
  if (target->sources.empty() && has_schema)
    render::Field(s.ctx(), "Data source", render::ExtractTitle(target->schema) + "  " + target->source_id);
  s.ctx().Out() << "\n";
  if (!has_schema) {
    s.ctx().Out() << "Choose a data source with --source NAME|ID to see its properties.\n";
    return {};
  }
  SchemaTable(s, target->schema);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewDbViewCmd(RunFn<DbViewOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <db-id|url>";
  cmd->short_help = "Show database schema";
  cmd->long_help =
      "Display the schema (columns/fields) of a database.\n\n"
      "Examples:\n"
      "  quillet db view abc123\n"
      "  quillet db view https://www.notion.so/myworkspace/abc123";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->formats = kTableFormats;
  AddSourceFlag(*cmd, &DbViewOptions::source);
  SetRun<DbViewOptions>(*cmd, std::move(run), {{&DbViewOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
