/*
 * Prints a database either as JSON or as a heading, fields and a table of its properties. One
 * entry point takes an object that is already loaded; the other resolves an ID first and, where it
 * can, settles on a single data source. Both hand the object that holds the properties to the same
 * table helper.
 */
#include "commands/shared/database_view.h"

#include <string>
#include <vector>

#include "client/data_sources.h"
#include "commands/db/shared/schema.h"
#include "export/rows.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

namespace json = boost::json;
using exporting::PropertiesOf;

namespace {

// Prints nothing at all without properties, so a bare table heading never appears. Properties
// whose definition is not an object are left out.
void SchemaTable(const json::object& db, Session& s) {
  const json::object* props = PropertiesOf(db);
  if (props == nullptr || props->empty()) return;
  std::vector<std::vector<std::string>> rows;
  for (const auto& kv : *props) {
    if (!kv.value().is_object()) continue;
    const auto& def = kv.value().get_object();
    std::string type = util::StringMember(def, "type");
    rows.push_back({std::string(kv.key()), type, ExtractSchemaOptions(def, type)});
  }
  render::Table(s.ctx(), {"PROPERTY", "TYPE", "OPTIONS"}, rows, 0);
}

}  // namespace

Result<void> ShowDatabase(const json::object& db, Session& s) {
  if (s.JsonMode()) return s.PrintJSON(db);

  render::Title(s.ctx(), "🗃️", render::ExtractTitle(db));
  render::Separator(s.ctx());
  render::Field(s.ctx(), "ID", util::StringMember(db, "id"));
  if (std::string url = util::StringMember(db, "url"); !url.empty())
    render::Field(s.ctx(), "URL", url);
  s.ctx().Out() << "\n";
  SchemaTable(db, s);
  return {};
}

Result<void> ShowDatabaseSources(client::Client& c, const std::string& id,
                                 const std::string& source, Session& s) {
  auto target = client::ResolveDatabase(c, id, source, true);
  if (!target) {
    // A usage error goes back as it is; other failures get the "get database" prefix.
    if (target.error().kind() == ErrorKind::kUsage) return std::unexpected(target.error());
    return Wrap("get database", target.error());
  }
  // No source is settled yet, but with exactly one there is nothing to choose, so it is loaded
  // into target. This has to come before has_schema, which is read from target->source_id.
  if (target->source_id.empty() && target->sources.size() == 1) {
    if (auto loaded = client::LoadSource(c, *target, target->sources.front()); !loaded)
      return Wrap("get data source", loaded.error());
  }
  const bool has_schema = !target->source_id.empty();
  if (s.JsonMode()) return s.PrintJSON(has_schema ? target->schema : target->database);

  render::Title(s.ctx(), "🗃️", target->Title().empty() ? "(untitled)" : target->Title());
  render::Separator(s.ctx());
  render::Field(s.ctx(), "ID", target->database_id);
  // The container can be empty here; the URL is then taken from the data source's own object.
  const json::object& shown = target->database.empty() ? target->schema : target->database;
  if (std::string url = util::StringMember(shown, "url"); !url.empty())
    render::Field(s.ctx(), "URL", url);
  for (const client::DataSourceRef& ref : target->sources) {
    // With sources A and B and B chosen, only B's line ends in "(shown)"; a lone source is never
    // marked.
    const bool chosen = ref.id == target->source_id && target->sources.size() > 1;
    render::Field(s.ctx(), "Data source",
                  (ref.name.empty() ? std::string("(untitled)") : ref.name) + "  " + ref.id +
                      (chosen ? "  (shown)" : ""));
  }
  // With no source list but a loaded schema, the line is built from the schema, so the source's ID
  // is still shown.
  if (target->sources.empty() && has_schema)
    render::Field(s.ctx(), "Data source",
                  render::ExtractTitle(target->schema) + "  " + target->source_id);
  s.ctx().Out() << "\n";
  // Having several sources and no choice is not a failure: the hint is printed and the command
  // succeeds.
  if (!has_schema) {
    s.ctx().Out() << "Choose a data source with --source NAME|ID to see its properties.\n";
    return {};
  }
  SchemaTable(target->schema, s);
  return {};
}

}  // namespace quillet::commands
