// create_database and update_database: schema changes.
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Definitions compares a type against this list exactly, so "Select" is refused before any request
// is made.
constexpr std::string_view kTypes[] = {
    "title",        "rich_text",    "number",     "select",           "multi_select",  "status",
    "date",         "people",       "files",      "checkbox",         "url",           "email",
    "phone_number", "created_time", "created_by", "last_edited_time", "last_edited_by"};

// {"Status":"select","Tags":{"type":"multi_select","options":["a"]},"Old":null} → the
// service's property definitions (null removes one).
Result<json::object> Definitions(const json::object& specs, std::string_view field) {
  // Each spec takes one of three forms: a string is a type name, an object may carry type, options
  // and name, and null asks for removal. One bad spec fails the whole set, so callers never send
  // part of a change.
  json::object out;
  for (const auto& [name, spec] : specs) {
    const std::string where = std::string(field) + "." + std::string(name);
    if (spec.is_null()) {
      out[name] = nullptr;
      continue;
    }
    std::string type;
    // Points into specs and is not a copy. Null means that no options were given, unlike an empty
    // array, which is passed on as an empty list.
    const json::array* options = nullptr;
    std::string rename;
    if (spec.is_string()) {
      type = spec.get_string();
    } else if (spec.is_object()) {
      type = StringOf(spec.get_object(), "type");
      rename = StringOf(spec.get_object(), "name");
      if (const json::value* o = spec.get_object().if_contains("options"); o && o->is_array())
        options = &o->get_array();
    } else {
      return BadArg(where, "expected a type name, {type, options, name} or null");
    }
    json::object def;
    // The type may be left out for a plain rename: {"name":"New"} skips this part and comes out as
    // {"name":"New"}.
    if (!type.empty()) {
      bool known = false;
      for (std::string_view t : kTypes) known = known || t == type;
      if (!known) return BadArg(where, "unknown property type " + util::Quote(type));
      // Without options the member stays an empty object, so "date" becomes {"date":{}}, while
      // {"type":"select","options":["a"]} becomes {"select":{"options":[{"name":"a"}]}}.
      json::object member;
      if (options != nullptr) {
        if (type != "select" && type != "multi_select")
          return BadArg(where, "only select and multi_select take options");
        json::array list;
        for (const json::value& o : *options) {
          if (!o.is_string()) return BadArg(where, "options must be strings");
          list.emplace_back(json::object{{"name", o.get_string()}});
        }
        member["options"] = std::move(list);
      }
      def[type] = std::move(member);
    }
    if (!rename.empty()) def["name"] = rename;
    // Reached by {} and by options alone, since options count only beside a type.
    if (def.empty()) return BadArg(where, "give a type or a new name");
    out[name] = std::move(def);
  }
  return out;
}

// Arguments are checked and the whole schema is built first, and a single POST then creates the
// database, so a bad argument leaves nothing behind at the service.
Result<json::object> CreateDatabase(CallContext& call, const json::object& args) {
  auto parent = IdArg(args, "parent");
  if (!parent) return std::unexpected(parent.error());
  json::object props;
  if (const json::value* given = args.if_contains("properties"); given && given->is_object()) {
    auto defs = Definitions(given->get_object(), "properties");
    if (!defs) return std::unexpected(defs.error());
    props = std::move(*defs);
  }
  // Looks at the definitions built above, not at the column names: a title column may have any
  // name. {"Status":"select"} has none, so a Name column is added.
  bool has_title = false;
  for (const auto& [name, def] : props)
    has_title = has_title || (def.is_object() && def.get_object().contains("title"));
  if (!has_title) props["Name"] = {{"title", json::object()}};
  client::Client& c = call.Client();
  // Must run while props still holds the definitions: the body below moves them out, in whichever
  // branch is chosen.
  if (auto related = client::RelationsToSources(c, props); !related)
    return std::unexpected(related.error());
  // Under 2026-03-11 the schema is the first data source's.
  json::object body =
      c.SpeaksLatest() ? json::object{{"parent", {{"type", "page_id"}, {"page_id", *parent}}},
                                      {"title", util::PlainRichText(StringArg(args, "title"))},
                                      {"initial_data_source", {{"properties", std::move(props)}}}}
                       : json::object{{"parent", {{"page_id", *parent}}},
                                      {"title", util::PlainRichText(StringArg(args, "title"))},
                                      {"properties", std::move(props)}};
  auto reply = c.Post("/v1/databases", body);
  if (!reply) return Wrap("create database", reply.error());
  auto db = client::DecodeObject(*reply);
  if (!db) return Wrap("parse response", db.error());
  return json::object{
      {"id", StringOf(*db, "id")}, {"url", StringOf(*db, "url")}, {"schema", DatabaseSchema(*db)}};
}

// The older API takes title and schema in one PATCH to the database. The latest one splits them,
// so up to two PATCHes go out, one to the database and one to the data source that was picked.
Result<json::object> UpdateDatabase(CallContext& call, const json::object& args) {
  auto id = IdArg(args, "database");
  if (!id) return std::unexpected(id.error());
  json::object body;
  // Tests for presence, so an empty title is sent as a change rather than ignored.
  if (args.contains("title")) body["title"] = util::PlainRichText(StringArg(args, "title"));
  if (const json::value* given = args.if_contains("properties"); given && given->is_object()) {
    auto defs = Definitions(given->get_object(), "properties");
    if (!defs) return std::unexpected(defs.error());
    body["properties"] = std::move(*defs);
  }
  if (body.empty()) return BadArg("arguments", "nothing to change: give title or properties");
  client::Client& c = call.Client();
  if (!c.SpeaksLatest()) {
    auto reply = c.Patch("/v1/databases/" + util::PathEscape(*id), body);
    if (!reply) return Wrap("update database", reply.error());
    auto db = client::DecodeObject(*reply);
    if (!db) return Wrap("parse response", db.error());
    return json::object{{"id", StringOf(*db, "id")}, {"schema", DatabaseSchema(*db)}};
  }
  // The title is the database's; the schema is its data source's, chosen before any write.
  json::value* properties = body.if_contains("properties");
  auto target = properties != nullptr
                    ? DatabaseArg(c, args, "database")
                    : client::ResolveDatabase(c, *id, StringArg(args, "source"), true);
  if (!target) return std::unexpected(SourceError(target.error()));
  if (properties != nullptr) {
    // Done before the title PATCH, so a failure here leaves the title untouched.
    if (auto related = client::RelationsToSources(c, properties->get_object()); !related)
      return std::unexpected(related.error());
  }
  // A title-only change answers with this schema as it was resolved; after a schema PATCH the
  // service's reply takes its place.
  json::object schema = target->schema;
  if (const json::value* title = body.if_contains("title")) {
    // Uses the target's database_id and not the id argument, which may have named a data source.
    auto reply = c.Patch("/v1/databases/" + util::PathEscape(target->database_id),
                         json::object{{"title", *title}});
    if (!reply) return Wrap("update database", reply.error());
  }
  if (properties != nullptr) {
    // The definitions are moved out of body here, so this must stay the last use of properties.
    auto reply = c.Patch(client::SchemaPath(c, *target),
                         json::object{{"properties", std::move(*properties)}});
    if (!reply) return Wrap("update data source", reply.error());
    auto source = client::DecodeObject(*reply);
    if (!source) return Wrap("parse response", source.error());
    schema = std::move(*source);
  }
  return json::object{{"id", target->database_id}, {"schema", DatabaseSchema(schema)}};
}

}  // namespace

// The input schema lets properties be any object; Definitions makes the finer checks and names the
// bad entry.
Tool CreateDatabaseTool() {
  return {
      "create_database",
      "New database under a page. properties: {\"Status\":\"select\",\"Tags\":{\"type\":\"multi_select\","
      "\"options\":[\"a\"]}}; a title column \"Name\" is added when none is given.",
      ParseSchema(
          R"({"type":"object","properties":{"parent":{"type":"string"},"title":{"type":"string"},)"
          R"("properties":{"type":"object"}},"required":["parent","title"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"id":{"type":"string"},"url":{"type":"string"},"schema":{"type":"object"}}})"),
      {},
      CreateDatabase};
}

// Marked destructive because a null property drops a column with its values. kSourceProperty is
// wrapped in std::string because a literal and a char pointer cannot be joined with +.
Tool UpdateDatabaseTool() {
  return {
      "update_database",
      "Change a database's title or schema: properties as in create_database, {\"name\":\"New\"} renames, "
      "null removes a property (and its values).",
      ParseSchema(
          R"({"type":"object","properties":{"database":{"type":"string"},"title":{"type":"string"},)"
          R"("properties":{"type":"object"},)" +
          std::string(kSourceProperty) +
          R"(},"required":["database"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"id":{"type":"string"},"schema":{"type":"object"}}})"),
      {.destructive = true, .idempotent = true},
      UpdateDatabase};
}

}  // namespace quillet::mcp::tools
