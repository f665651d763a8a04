#include <boost/json.hpp>

#include "export/rows.h"
#include "commands/db/shared/schema.h"
#include "commands/db/verbs.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

using exporting::PropertiesOf;
namespace {

namespace json = boost::json;

}  // namespace

Result<void> RunDbView(const DbViewOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto db_id = util::ResolveIDArg(opts.database);
  if (!db_id) return std::unexpected(db_id.error());
  auto db = client->GetDatabase(*db_id);
  if (!db) return Wrap("get database", db.error());
  if (s.JsonMode()) return s.PrintJSON(*db);

  render::Title(s.ctx(), "🗃️", render::ExtractTitle(*db));
  render::Separator(s.ctx());
  render::Field(s.ctx(), "ID", util::StringMember(*db, "id"));
  if (std::string url = util::StringMember(*db, "url"); !url.empty()) render::Field(s.ctx(), "URL", url);
  s.ctx().Out() << "\n";

  const json::object* props = PropertiesOf(*db);
  if (props == nullptr || props->empty()) return {};
  std::vector<std::vector<std::string>> rows;
  for (const auto& kv : *props) {
    if (!kv.value().is_object()) continue;
    const auto& def = kv.value().get_object();
    std::string type = util::StringMember(def, "type");
    rows.push_back({std::string(kv.key()), type, extractSchemaOptions(def, type)});
  }
  render::Table(s.ctx(), {"PROPERTY", "TYPE", "OPTIONS"}, rows, 0);
  return {};
}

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
  SetRun<DbViewOptions>(*cmd, std::move(run), {{&DbViewOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
