#include <boost/json.hpp>

#include "client/client.h"
#include "commands/db/schema.h"
#include "commands/db/verbs.h"
#include "commands/root.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

Result<void> runDbCreate(cli::Invocation& inv) {
  auto token = getToken(inv.ctx);
  if (!token) return std::unexpected(token.error());
  const std::string parent_id = util::ResolveID(inv.args[0]);
  const std::string title = inv.flags.String("title");
  if (title.empty()) return Fail("--title is required");

  // Every new database gets its title property, "Name".
  json::object properties;
  properties["Name"] = json::object{{"title", json::object()}};
  if (std::string specs = inv.flags.String("props"); !specs.empty())
    AddPropSpecs(properties, specs);

  json::object body;
  body["parent"] = json::object{{"page_id", parent_id}};
  body["title"] = util::PlainRichText(title);
  body["properties"] = std::move(properties);

  client::Client client(inv.ctx, std::move(*token));
  client.SetDebug(Globals(inv).debugMode);
  auto reply = client.Post("/v1/databases", body);
  if (!reply) return Wrap("create database", reply.error());
  auto db = client::DecodeObject(*reply);
  if (!db) return Wrap("parse response", db.error());
  if (JsonMode(inv)) return render::JSON(inv.ctx, *db);

  render::Title(inv.ctx, "✓", "Created database: " + title);
  render::Field(inv.ctx, "ID", StringOf(*db, "id"));
  if (std::string url = StringOf(*db, "url"); !url.empty()) render::Field(inv.ctx, "URL", url);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewDbCreateCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "create <parent-id|url>";
  cmd->short_help = "Create a new database";
  cmd->long_help =
      "Create a database under a parent page.\n\n"
      "Examples:\n"
      "  quillet db create <parent-id> --title \"Task Tracker\"\n"
      "  quillet db create <parent-id> --title \"Tasks\" --props "
      "\"Status:select,Priority:select,Date:date\"";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("title", 0, "", "Database title (required)")
      .String("props", 0, "",
              "Additional properties as name:type,... (e.g. Status:select,Date:date)");
  cmd->run = runDbCreate;
  return cmd;
}

}  // namespace quillet::commands
