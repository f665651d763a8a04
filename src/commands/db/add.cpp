#include <boost/json.hpp>

#include "client/client.h"
#include "commands/db/rows.h"
#include "commands/db/schema.h"
#include "commands/db/verbs.h"
#include "commands/property_args.h"
#include "commands/root.h"
#include "properties/value.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

Result<void> runDbAdd(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string db_id = util::ResolveID(inv.args[0]);
  auto db = client->GetDatabase(db_id);
  if (!db) return Wrap("get database schema", db.error());
  const json::object* schema = PropertiesOf(*db);

  auto properties = SchemaPropertyValues(schema, std::span(inv.args).subspan(1));
  if (!properties) return std::unexpected(properties.error());

  json::object body;
  body["parent"] = json::object{{"database_id", db_id}};
  body["properties"] = std::move(*properties);
  auto reply = client->Post("/v1/pages", body);
  if (!reply) return Wrap("add row", reply.error());
  auto page = client::DecodeObject(*reply);
  if (!page) return Wrap("parse response", page.error());
  if (JsonMode(inv)) return render::JSON(inv.ctx, *page);

  render::Title(inv.ctx, "✓", "Row added");
  render::Field(inv.ctx, "ID", StringOf(*page, "id"));
  if (std::string url = StringOf(*page, "url"); !url.empty()) render::Field(inv.ctx, "URL", url);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewDbAddCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add <db-id|url> <prop=value ...>";
  cmd->short_help = "Add a row to a database";
  cmd->long_help =
      "Add a new row (page) to a database with property values.\n\n"
      "The CLI fetches the database schema to determine property types automatically.\n\n"
      "Examples:\n"
      "  quillet db add abc123 \"Name=My Task\" \"Status=Todo\"\n"
      "  quillet db add abc123 \"Name=Meeting\" \"Date=2026-03-01\" \"Priority=High\"";
  cmd->args = cli::ArgRule::AtLeast(2);
  cmd->run = runDbAdd;
  return cmd;
}

}  // namespace quillet::commands
