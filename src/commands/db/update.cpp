#include <boost/json.hpp>

#include "client/client.h"
#include "commands/db/schema.h"
#include "commands/db/verbs.h"
#include "commands/root.h"
#include "render/json.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

Result<void> runDbUpdate(cli::Invocation& inv) {
  auto token = getToken(inv.ctx);
  if (!token) return std::unexpected(token.error());
  const std::string db_id = util::ResolveID(inv.args[0]);

  json::object body;
  if (std::string title = inv.flags.String("title"); !title.empty())
    body["title"] = util::PlainRichText(title);
  if (std::string specs = inv.flags.String("add-prop"); !specs.empty()) {
    // Sent even when no item had a ":" (then empty): the service says what is wrong.
    json::object properties;
    AddPropSpecs(properties, specs);
    body["properties"] = std::move(properties);
  }
  if (body.empty()) return Fail("nothing to update. Specify --title or --add-prop");

  client::Client client(inv.ctx, std::move(*token));
  client.SetDebug(Globals(inv).debugMode);
  auto reply = client.Patch("/v1/databases/" + util::PathEscape(db_id), body);
  if (!reply) return Wrap("update database", reply.error());
  if (JsonMode(inv)) {
    auto db = client::DecodeObject(*reply);
    if (!db) return Wrap("parse response", db.error());
    return render::JSON(inv.ctx, *db);
  }
  inv.ctx.Out() << "✓ Database updated\n";
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewDbUpdateCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "update <db-id|url>";
  cmd->short_help = "Update a database";
  cmd->long_help =
      "Update a database title or add/modify properties.\n\n"
      "Examples:\n"
      "  quillet db update abc123 --title \"New Title\"\n"
      "  quillet db update abc123 --add-prop \"Priority:select\"";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("title", 0, "", "New database title")
      .String("add-prop", 0, "", "Add properties as name:type,... (e.g. Priority:select)");
  cmd->run = runDbUpdate;
  return cmd;
}

}  // namespace quillet::commands
