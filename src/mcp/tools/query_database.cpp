// query_database: rows of a database with typed values, filtered and sorted.
#include <boost/json/parse.hpp>

#include "mcp/tools/common.h"
#include "mcp/tools/query_body.h"
#include "mcp/tools/registry.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Resolves the database first, since its schema is needed to check `columns` and to parse the
// filter. Then it sends one query and reshapes the rows with RowOf. It returns a single page;
// `next_cursor` lets the caller ask for the next.
Result<json::object> QueryDatabase(CallContext& call, const json::object& args) {
  client::Client& c = call.Client();
  auto db = DatabaseArg(c, args, "database");
  if (!db) return std::unexpected(db.error());
  // Points into `db`, which must outlive each use below. Null means the target came without
  // properties, and then any requested column is refused.
  const json::object* schema = nullptr;
  if (const json::value* p = db->schema.if_contains("properties"); p && p->is_object())
    schema = &p->get_object();
  // Null tells RowOf that no columns were chosen, which is different from an empty list.
  const json::array* columns = nullptr;
  if (const json::value* cols = args.if_contains("columns"); cols && cols->is_array()) {
    columns = &cols->get_array();
    // Checked before the query, so a misspelled column gives an error that names it instead of
    // rows with the value missing.
    for (const json::value& col : *columns) {
      if (schema == nullptr || !schema->contains(col.get_string()))
        return BadArg("columns", "no property " + std::string(col.get_string()));
    }
  }
  json::object body;
  if (auto built = AddFilterAndSorts(c, args, schema, body); !built)
    return std::unexpected(built.error());
  // 50 rows when not given; the tool's schema puts the range at 1 to 100. The number goes out as
  // `page_size`, so it bounds this page and not the whole result.
  const std::int64_t limit = IntArg(args, "limit", 50);
  body["page_size"] = limit;
  // Left out on the first page, because an empty string is not a cursor.
  if (std::string cursor = StringArg(args, "cursor"); !cursor.empty())
    body["start_cursor"] = cursor;
  if (call.Cancelled()) return std::unexpected(CancelledError());
  auto reply = c.QueryDatabase(db->query_id(), body);
  if (!reply) return Wrap("query database", reply.error());
  json::array rows;
  if (const json::value* results = reply->if_contains("results"); results && results->is_array()) {
    for (const json::value& row : results->get_array()) {
      if (row.is_object()) rows.emplace_back(RowOf(row.get_object(), columns));
    }
  }
  return json::object{{"rows", std::move(rows)}, {"next_cursor", NextCursor(*reply)}};
}

}  // namespace

// `filter` has two types in the schema: an array of expression strings, or the service's own
// filter object. The "items" rule applies to the array form alone. AddFilterAndSorts tells the two
// apart in the same way.
Tool QueryDatabaseTool() {
  return {
      "query_database",
      "Rows of a database with typed values. filter: expressions like \"Status=Done\", \"Due>=2026-01-01\", "
      "\"Tags~x\" (all must hold), or the service's filter JSON. sorts: \"Due:desc\".",
      ParseSchema(
          R"({"type":"object","properties":{"database":{"type":"string"},)"
          R"("filter":{"type":["array","object"],"items":{"type":"string"}},"sorts":{"type":"array","items":{"type":"string"}},)"
          R"("columns":{"type":"array","items":{"type":"string"}},"limit":{"type":"integer","minimum":1,"maximum":100},)"
          R"("cursor":{"type":"string"},)" +
          std::string(kSourceProperty) +
          R"(},"required":["database"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"rows":{"type":"array","items":{"type":"object","properties":)"
          R"({"id":{"type":"string"},"url":{"type":"string"},"values":{"type":"object"}}}},)"
          R"("next_cursor":{"type":["string","null"]}}})"),
      {.read_only = true, .idempotent = true},
      QueryDatabase};
}

}  // namespace quillet::mcp::tools
