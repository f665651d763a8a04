/*
 * Creates a database under a parent page, with a title and an optional set of further properties.
 * The run function builds one properties object in steps, starting from the title property, adding
 * the --props specs and then settling relations. It then places that object in the request body
 * where the client's API version expects it. Everything goes out in a single post, so a failure
 * before that leaves nothing created.
 */
#include <boost/json.hpp>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/db/shared/schema.h"
#include "commands/db/verbs.h"
#include "commands/source_arg.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

}  // namespace

Result<void> RunDbCreate(const DbCreateOptions& opts, Session& s) {
  // The token is checked first, before the arguments; the client's first request comes later.
  QUILLET_TRY_DEREF(client::Client & client, s.Client());
  // The parent is resolved before the title is looked at, so a run with both wrong reports the
  // parent.
  QUILLET_TRY(const std::string parent_id, util::ResolveIDArg(opts.parent));
  const std::string title = opts.title;
  if (title.empty()) return Fail(ErrorKind::kUsage, "--title is required");

  // Every new database gets its title property, "Name".
  json::object properties;
  // An empty object is the whole configuration of a title property. It is put in before the specs
  // so that AddPropSpecs works on an object that already holds "Name".
  properties["Name"] = json::object{{"title", json::object()}};
  if (auto added = AddPropSpecs(properties, opts.props); !added) return added;

  // Has to follow AddPropSpecs, as it works on the relations the specs have put into properties,
  // and has to precede the body, into which properties is moved.
  if (auto related = client::RelationsToSources(client, properties); !related) return related;

  json::object body;
  // The two API forms differ in where the schema goes: inside initial_data_source for the latest,
  // directly in the body otherwise. Only one branch runs, so properties is moved once; it must not
  // be read after this point.
  if (client.SpeaksLatest()) {
    // A database is made with its first data source, which holds the schema.
    body["parent"] = json::object{{"type", "page_id"}, {"page_id", parent_id}};
    body["title"] = util::PlainRichText(title);
    body["initial_data_source"] = json::object{{"properties", std::move(properties)}};
  } else {
    // This form names the parent by page_id alone, without the "type" member used above.
    body["parent"] = json::object{{"page_id", parent_id}};
    body["title"] = util::PlainRichText(title);
    body["properties"] = std::move(properties);
  }

  auto reply = client.Post("/v1/databases", body);
  if (!reply) return Wrap("create database", reply.error());
  auto db = client::DecodeObject(*reply);
  if (!db) return Wrap("parse response", db.error());
  // JSON mode prints the service's reply and skips the view below.
  if (s.JsonMode()) return s.PrintJSON(*db, *reply);

  // Shows the title as the user gave it, not one read back from the reply.
  render::Title(s.ctx(), "✓", "Created database: " + title);
  render::Field(s.ctx(), "ID", util::StringMember(*db, "id"));
  if (std::string url = util::StringMember(*db, "url"); !url.empty())
    render::Field(s.ctx(), "URL", url);
  return {};
}

std::unique_ptr<cli::Command> NewDbCreateCmd(RunFn<DbCreateOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "create <parent-id|url>";
  cmd->short_help = "Create a new database";
  cmd->long_help =
      "Create a database under a parent page.\n\n"
      "Examples:\n"
      "  quillet db create <parent-id> --title \"Task Tracker\"\n"
      "  quillet db create <parent-id> --title \"Tasks\" --props "
      "\"Status:select(Todo,Doing,Done),Due:date,Owner:people\"\n"
      "  quillet db create <parent-id> --title \"Notes\" --props "
      "\"Project:relation:1429989fe8ac4effbc8f57f56486db54,Price:number(dollar)\"\n"
      "\n"
      "Types: title, rich_text, number, select, multi_select, status, date, people, files,\n"
      "checkbox, url, email, phone_number, formula(EXPRESSION), relation:DATABASE,\n"
      "created_time, created_by, last_edited_time, last_edited_by, unique_id.\n"
      "select(A,B), multi_select(A,B) and status(A,B) create their options; number(FORMAT)\n"
      "sets the number format.";
  cmd->args = cli::ArgRule::Exactly(1);
  // The flag's default is empty, and the run function takes empty as missing, so `--title ""`
  // fails just as leaving the flag out does.
  cmd->flags.String("title", 0, "", "Database title (required)", &DbCreateOptions::title)
      .String("props", 0, "",
              "Additional properties as name:type,... (e.g. Status:select,Date:date)",
              &DbCreateOptions::props);
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<DbCreateOptions>(*cmd, std::move(run), {{&DbCreateOptions::parent}});
  return cmd;
}

}  // namespace quillet::commands
