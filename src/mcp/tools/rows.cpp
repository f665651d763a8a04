// add_rows and update_rows: many rows of a database, each answered on its own.
#include "mcp/tools/common.h"
#include "mcp/tools/query_body.h"
#include "mcp/tools/registry.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Page size and row limit of update_rows' filter form. The tool schemas write their own
// "maxItems":100, so a change here must be made there too.
constexpr std::int64_t kMaxRows = 100;

// Returns a copy, so the schema does not depend on the target's lifetime. It is empty when the
// target lists no properties.
json::object SchemaOf(const client::DatabaseTarget& db) {
  json::object schema;
  if (const json::value* p = db.schema.if_contains("properties"); p && p->is_object())
    schema = p->get_object();
  return schema;
}

// Whether rows after a failed one may still be written: a refusal of one row's values says
// nothing of the next, but a lost connection or a rate limit would only repeat.
bool KeepGoingAfter(const Error& e) {
  // A 400 for one row lets the next be tried, while a 503, or an error that did not come from the
  // service, ends the run.
  return e.kind() == ErrorKind::kService && e.service().status < 500;
}

// `message` is there for each error; `code` is added when the service gave one.
json::object RowError(const Error& e) {
  json::object err{{"message", e.message()}};
  if (!e.service().code.empty()) err["code"] = e.service().code;
  return err;
}

// Runs `write` for each row in order, stopping where going on is not safe.
template <class Write>
Result<json::object> EachRow(CallContext& call, std::size_t count, Write write) {
  json::array results;
  std::size_t ok = 0, failed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Cancelled before the first row, the call fails as a whole because nothing was tried. Later
    // it stops but still returns the results, since the caller needs to know which rows were
    // written.
    if (call.Cancelled()) {
      if (ok == 0 && failed == 0) return std::unexpected(CancelledError());
      break;
    }
    // `index` ties the entry to the caller's input. `write` receives the entry by reference and
    // may add fields to it, and these stay even when the row fails.
    json::object entry{{"index", i}};
    auto done = write(i, entry);
    if (done) {
      ++ok;
    } else {
      ++failed;
      entry["error"] = RowError(done.error());
    }
    results.emplace_back(std::move(entry));
    // Counts rows tried, failed ones included. Recording and reporting come before the break
    // below, so the row that stops the run is in the results as well.
    call.Progress(static_cast<double>(i + 1), static_cast<double>(count), "rows written");
    if (!done && !KeepGoingAfter(done.error())) break;
  }
  // Example: of 5 rows, two are written and the third gets a 503. The answer is written 2, failed
  // 1, not_tried 5 - 2 - 1 = 2, with three entries in `results`.
  return json::object{{"results", std::move(results)},
                      {"written", ok},
                      {"failed", failed},
                      {"not_tried", count - ok - failed}};
}

// Works in two passes: the first turns the rows into request bodies, the second posts them through
// EachRow. An error in the first pass fails the call; one in the second belongs to its row.
Result<json::object> AddRows(CallContext& call, const json::object& args) {
  client::Client& c = call.Client();
  auto db = DatabaseArg(c, args, "database");
  if (!db) return std::unexpected(db.error());
  const json::object schema = SchemaOf(*db);
  // Relies on the tool's input schema, which requires `rows` to be an array of objects; get_array
  // and get_object do not convert other kinds.
  const json::array& rows = args.at("rows").get_array();
  // Every row's values are checked before the first is written.
  std::vector<json::object> bodies;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto values = PropertyValues(rows[i].get_object(), schema, "rows[" + std::to_string(i) + "]");
    if (!values) return std::unexpected(values.error());
    // One body per row in the same order, so bodies[i] matches rows[i] and the reported index.
    bodies.push_back({{"parent", client::RowParent(c, *db)}, {"properties", std::move(*values)}});
  }
  // The lambda captures by reference, which works because EachRow calls it before returning and
  // does not keep it.
  return EachRow(call, bodies.size(), [&](std::size_t i, json::object& entry) -> Result<void> {
    auto reply = c.Post("/v1/pages", bodies[i]);
    if (!reply) return std::unexpected(reply.error());
    // The row exists once the post succeeds, so a reply that cannot be decoded still counts as
    // written, just without `id` and `url`. Calling it a failure would invite a repeat and a
    // duplicate row.
    if (auto page = client::DecodeObject(*reply)) {
      entry["id"] = StringOf(*page, "id");
      entry["url"] = StringOf(*page, "url");
    }
    return {};
  });
}

// Collects the IDs of the target rows, either from `ids` or from one filtered query, then sends
// the same property values to each. Everything that can be checked is checked before the first
// patch.
Result<json::object> UpdateRows(CallContext& call, const json::object& args) {
  // Only the form of the ID is tested here, ahead of any request; DatabaseArg reads it again
  // below.
  if (auto id = IdArg(args, "database"); !id) return std::unexpected(id.error());
  const bool by_ids = args.contains("ids");
  // Equal flags mean both were given or neither was, and one test refuses both cases.
  if (by_ids == args.contains("filter")) return BadArg("ids", "give ids or filter, one of them");
  client::Client& c = call.Client();
  auto db = DatabaseArg(c, args, "database");
  if (!db) return std::unexpected(db.error());
  json::object schema_of = SchemaOf(*db);
  json::object* schema = &schema_of;
  auto values = PropertyValues(args.at("values").get_object(), *schema, "values");
  if (!values) return std::unexpected(values.error());
  // Without a property each patch would be a request that changes nothing.
  if (values->empty()) return BadArg("values", "must name at least one property");
  std::vector<std::string> ids;
  if (by_ids) {
    std::size_t i = 0;
    for (const json::value& id : args.at("ids").get_array()) {
      // Each ID goes through the resolver before any write, so a bad one at ids[3] does not leave
      // the first three rows changed.
      auto checked = util::ResolveIDArg(id.get_string());
      if (!checked) return BadArg("ids[" + std::to_string(i) + "]", checked.error().message());
      ids.push_back(std::move(*checked));
      ++i;
    }
  } else {
    json::object body{{"page_size", kMaxRows}};
    if (auto built = AddFilterAndSorts(c, args, &*schema, body); !built)
      return std::unexpected(built.error());
    auto reply = c.QueryDatabase(db->query_id(), body);
    if (!reply) return Wrap("query database", reply.error());
    // A cursor means there are rows beyond this page. With 100 matches there is none and the
    // update goes on; with 101 it is refused, because changing just the first 100 would be a
    // partial update.
    if (!NextCursor(*reply).is_null())
      return Fail("the filter matches more than " + std::to_string(kMaxRows) +
                  " rows; narrow it or pass ids; nothing was written");
    if (const json::value* results = reply->if_contains("results");
        results && results->is_array()) {
      for (const json::value& row : results->get_array()) {
        if (row.is_object()) ids.push_back(StringOf(row.get_object(), "id"));
      }
    }
  }
  // Built once and reused for each row. If no row matched, EachRow gets a count of 0 and answers
  // with empty results and zero counts.
  const json::object body{{"properties", *values}};
  return EachRow(call, ids.size(), [&](std::size_t i, json::object& entry) -> Result<void> {
    // Set before the request, so a failed row is reported with its ID too.
    entry["id"] = ids[i];
    auto reply = c.Patch("/v1/pages/" + util::PathEscape(ids[i]), body);
    if (!reply) return std::unexpected(reply.error());
    return {};
  });
}

// Output of both row tools, in the shape EachRow builds. `url` is filled in by add_rows and not by
// update_rows, and `error` appears on failed rows.
constexpr const char* kRowResults =
    R"({"type":"object","properties":{"results":{"type":"array","items":{"type":"object","properties":)"
    R"({"index":{"type":"integer"},"id":{"type":"string"},"url":{"type":"string"},"error":{"type":"object"}}}},)"
    R"("written":{"type":"integer"},"failed":{"type":"integer"},"not_tried":{"type":"integer"}}})";

}  // namespace

// The limit of 100 rows stands in the schema; AddRows does not count them itself. No idempotent
// hint, as a repeated call adds the rows again.
Tool AddRowsTool() {
  return {
      "add_rows",
      "Add rows to a database: each row an object of typed values by property name. Rows go one "
      "by one; each result says id or error.",
      ParseSchema(
          R"({"type":"object","properties":{"database":{"type":"string"},"rows":{"type":"array",)"
          R"("items":{"type":"object"},"maxItems":100},)" +
          std::string(kSourceProperty) +
          R"(},"required":["database","rows"],"additionalProperties":false})"),
      ParseSchema(kRowResults),
      {},
      AddRows};
}

// The schema lists `ids` and `filter` as optional, because the rule that exactly one is given is
// enforced in UpdateRows. Idempotent for given IDs: the same values are set again.
Tool UpdateRowsTool() {
  return {
      "update_rows",
      "Set values on rows of a database, chosen by ids or by filter (as query_database; at most 100 rows).",
      ParseSchema(
          R"({"type":"object","properties":{"database":{"type":"string"},"ids":{"type":"array","items":)"
          R"({"type":"string"},"maxItems":100},"filter":{"type":["array","object"],"items":{"type":"string"}},)"
          R"("values":{"type":"object"},)" +
          std::string(kSourceProperty) +
          R"(},"required":["database","values"],"additionalProperties":false})"),
      ParseSchema(kRowResults),
      {.destructive = true, .idempotent = true},
      UpdateRows};
}

}  // namespace quillet::mcp::tools
