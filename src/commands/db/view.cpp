#include <boost/json.hpp>

#include "commands/db/rows.h"
#include "commands/db/schema.h"
#include "commands/db/verbs.h"
#include "commands/root.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

Result<void> runDbView(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  auto db = client->GetDatabase(util::ResolveID(inv.args[0]));
  if (!db) return Wrap("get database", db.error());
  if (JsonMode(inv)) return render::JSON(inv.ctx, *db);

  render::Title(inv.ctx, "🗃️", render::ExtractTitle(*db));
  render::Separator(inv.ctx);
  render::Field(inv.ctx, "ID", StringOf(*db, "id"));
  if (std::string url = StringOf(*db, "url"); !url.empty()) render::Field(inv.ctx, "URL", url);
  inv.ctx.Out() << "\n";

  const json::object* props = PropertiesOf(*db);
  if (props == nullptr || props->empty()) return {};
  std::vector<std::vector<std::string>> rows;
  for (const auto& kv : *props) {
    if (!kv.value().is_object()) continue;
    const auto& def = kv.value().get_object();
    std::string type = StringOf(def, "type");
    rows.push_back({std::string(kv.key()), type, extractSchemaOptions(def, type)});
  }
  render::Table(inv.ctx, {"PROPERTY", "TYPE", "OPTIONS"}, rows);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewDbViewCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <db-id|url>";
  cmd->short_help = "Show database schema";
  cmd->long_help =
      "Display the schema (columns/fields) of a database.\n\n"
      "Examples:\n"
      "  quillet db view abc123\n"
      "  quillet db view https://www.notion.so/myworkspace/abc123";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = runDbView;
  return cmd;
}

}  // namespace quillet::commands
