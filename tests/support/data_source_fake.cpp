/*
 * Answers for two databases, one with a single data source and one with two, as the API does
 * before and after databases were split into sources. Most handlers look at the request's version
 * header and choose between the old shape, where a database holds its own schema and rows, and the
 * new one, where it only lists sources. Nothing is stored: each answer is built afresh from fixed
 * values, so a write is acknowledged but never seen in a later read.
 */
#include "support/data_source_fake.h"

#include <boost/json.hpp>

namespace quillet::testing::data_sources {
namespace {

namespace json = boost::json;

constexpr const char* kLatest = "2026-03-11";

// An exact comparison: any other version is answered in the old way, even the 2025-09-03 that
// `WallBody` names as the minimum.
bool Latest(const RecordedRequest& req) { return req.Header("notion-version") == kLatest; }

// `status` is the HTTP status alone. An error body carries its own "status" as plain data, so
// `NotFound` has to give 404 in both places.
Reply Json(const json::value& v, int status = 200) {
  return Reply{status, json::serialize(v), {}, 0};
}

Reply NotFound(const std::string& what) {
  return Json({{"object", "error"},
               {"status", 404},
               {"code", "object_not_found"},
               {"message", "Could not find " + what + "."},
               {"request_id", "req-404"}},
              404);
}

Reply Wall() { return Reply{400, WallBody(), {}, 0}; }

// One unlinked item, with the text in both places where a reader may look for it. Database, source
// and row titles are all built with it.
json::array Text(const std::string& s) {
  return json::array{json::object{{"type", "text"}, {"text", {{"content", s}}}, {"plain_text", s}}};
}

// The relation always names its database; the source is added only when given, because the old
// shape knows no sources.
json::object Schema(const std::string& relation_db, const std::string& relation_source) {
  json::object relation{{"database_id", relation_db},
                        {"type", "single_property"},
                        {"single_property", json::object()}};
  if (!relation_source.empty()) relation["data_source_id"] = relation_source;
  return json::object{
      {"Name", {{"id", "title"}, {"name", "Name"}, {"type", "title"}, {"title", json::object()}}},
      {"Status",
       {{"id", "st"},
        {"name", "Status"},
        {"type", "select"},
        {"select",
         {{"options",
           json::array{json::object{{"name", "Todo"}}, json::object{{"name", "Done"}}}}}}}},
      {"Related",
       {{"id", "rel"}, {"name", "Related"}, {"type", "relation"}, {"relation", relation}}},
  };
}

// Page URLs carry the id without dashes: the 36 characters of
// "0a000000-0000-4000-8000-000000000002" become 32 digits.
std::string Bare(std::string id) {
  std::string out;
  for (char c : id)
    if (c != '-') out.push_back(c);
  return out;
}

// 2022-06-28: a database is its schema.
json::object OldDatabase() {
  // The relation points back at this same database, and the empty source id keeps `data_source_id`
  // out of it.
  return json::object{{"object", "database"},
                      {"id", kOneDb},
                      {"title", Text("Projects")},
                      {"url", "https://www.notion.so/" + Bare(kOneDb)},
                      {"properties", Schema(kOneDb, "")}};
}

// Has no "properties": under the new version the schema has to be fetched from one of the listed
// sources. Any id but `kOneDb` is taken for the database with two.
json::object Container(const std::string& id) {
  json::array sources;
  if (id == kOneDb) {
    sources.push_back(json::object{{"id", kOneSource}, {"name", "Tasks"}});
  } else {
    sources.push_back(json::object{{"id", kTwoCurrent}, {"name", "Current"}});
    sources.push_back(json::object{{"id", kTwoArchive}, {"name", "Archive"}});
  }
  return json::object{{"object", "database"},
                      {"id", id},
                      {"title", Text(id == kOneDb ? "Projects" : "Library")},
                      {"url", "https://www.notion.so/" + Bare(id)},
                      {"parent", {{"type", "page_id"}, {"page_id", kParentPage}}},
                      {"data_sources", std::move(sources)}};
}

// Any id but `kOneSource` belongs to `kTwoDb`. The URL is the parent database's, and all sources
// share one schema, whose relation leads to `kOneSource` even from the other two.
json::object Source(const std::string& id) {
  const bool one = id == kOneSource;
  const std::string db = one ? kOneDb : kTwoDb;
  return json::object{{"object", "data_source"},
                      {"id", id},
                      {"title", Text(one                 ? "Tasks"
                                     : id == kTwoCurrent ? "Current"
                                                         : "Archive")},
                      {"parent", {{"type", "database_id"}, {"database_id", db}}},
                      {"url", "https://www.notion.so/" + Bare(db)},
                      {"properties", Schema(kOneDb, kOneSource)}};
}

// Rows differ only in id, name and creation time. The empty relation says `has_more` false, so it
// reads as complete. There is no "parent" here; the handler for a single page adds it.
json::object Row(const std::string& id, const std::string& name, const std::string& created) {
  return json::object{
      {"object", "page"},
      {"id", id},
      {"created_time", created},
      {"url", "https://www.notion.so/" + Bare(id)},
      {"properties",
       {{"Name", {{"id", "title"}, {"type", "title"}, {"title", Text(name)}}},
        {"Status", {{"id", "st"}, {"type", "select"}, {"select", {{"name", "Todo"}}}}},
        {"Related",
         {{"id", "rel"},
          {"type", "relation"},
          {"relation", json::array()},
          {"has_more", false}}}}}};
}

// Always the same two rows on one page, whatever filter, order or page size the query asked for.
// Only the first has page routes in `Serve`.
json::object Rows() {
  return json::object{{"object", "list"},
                      {"results", json::array{Row(kRowPage, "First", "2026-01-01T00:00:00.000Z"),
                                              Row("0a000000-0000-4000-8000-000000000002", "Second",
                                                  "2026-01-02T00:00:00.000Z")}},
                      {"has_more", false},
                      {"next_cursor", nullptr}};
}

bool IsSource(const std::string& id) {
  return id == kOneSource || id == kTwoCurrent || id == kTwoArchive;
}

}  // namespace

// Names both sources in `additional_data`, so a caller can go on to them from the error alone. Its
// "status" has to agree with the 400 that `Wall` sends.
std::string WallBody() {
  return json::serialize(json::object{
      {"object", "error"},
      {"status", 400},
      {"code", "validation_error"},
      {"message", "Databases with multiple data sources are not supported in this API version."},
      {"request_id", "req-wall"},
      {"additional_data",
       {{"error_type", "multiple_data_sources_for_database"},
        {"database_id", kTwoDb},
        {"child_data_source_ids", json::array{kTwoCurrent, kTwoArchive}},
        {"minimum_api_version", "2025-09-03"}}}});
}

// The version is judged anew on each request, so a client may meet the wall, change the version
// and go on with the same fake.
void Serve(FakeNotion& fake) {
  for (const std::string db : {kOneDb, kTwoDb}) {
    // Captures `db` by value, since the handler runs long after the loop's variable is gone. The
    // old version gets the schema or the wall, the new one a container for either database.
    fake.OnCall("GET", "/v1/databases/" + db,
                [db](const RecordedRequest& req) {
                  if (Latest(req)) return Json(Container(db));
                  return db == kOneDb ? Json(OldDatabase()) : Wall();
                })
        .Repeatedly();
    fake.OnCall("POST", "/v1/databases/" + db + "/query",
                [db](const RecordedRequest& req) {
                  if (Latest(req)) return NotFound("database");  // rows belong to sources now
                  return db == kOneDb ? Json(Rows()) : Wall();
                })
        .Repeatedly();
    // The body is not looked at: the answer is the same unchanged database a GET gives.
    fake.OnCall("PATCH", "/v1/databases/" + db,
                [db](const RecordedRequest& req) {
                  if (!Latest(req)) return db == kOneDb ? Json(OldDatabase()) : Wall();
                  return Json(Container(db));
                })
        .Repeatedly();
  }
  // Not pages: what fetch asks first.
  for (const std::string id : {kOneDb, kTwoDb, kOneSource, kTwoCurrent, kTwoArchive})
    fake.OnCall("GET", "/v1/pages/" + id, [](const RecordedRequest&) { return NotFound("page"); })
        .Repeatedly();
  for (const std::string source : {kOneSource, kTwoCurrent, kTwoArchive}) {
    // A source's id is not a database under any version, so a caller that tries it as one gets a
    // 404 and has to ask for a data source.
    fake.OnCall("GET", "/v1/databases/" + source,
                [](const RecordedRequest&) { return NotFound("database"); })
        .Repeatedly();
    fake.OnCall("GET", "/v1/data_sources/" + source,
                [source](const RecordedRequest& req) {
                  return Latest(req) ? Json(Source(source)) : NotFound("data source");
                })
        .Repeatedly();
    // Rows are found here only under the new version, the mirror image of the database query
    // above, so a client that mixes path and version gets a 404 either way.
    fake.OnCall("POST", "/v1/data_sources/" + source + "/query",
                [](const RecordedRequest& req) {
                  return Latest(req) ? Json(Rows()) : NotFound("data source");
                })
        .Repeatedly();
    fake.OnCall("PATCH", "/v1/data_sources/" + source,
                [source](const RecordedRequest&) { return Json(Source(source)); })
        .Repeatedly();
  }
  fake.OnCall("POST", "/v1/pages",
              [](const RecordedRequest& req) {
                const json::value body = req.Json();
                const json::object& parent = body.at("parent").as_object();
                // Tested before the source, so naming the two-source database hits the wall even
                // if a source is given as well. `kOneDb` passes.
                if (const json::value* db = parent.if_contains("database_id"); db && *db == kTwoDb)
                  return Wall();
                // Only a source id that is present is checked; a parent that is a page passes
                // through. The string test comes first because `get_string` needs a string.
                if (const json::value* ds = parent.if_contains("data_source_id");
                    ds && (!ds->is_string() || !IsSource(std::string(ds->get_string()))))
                  return NotFound("data source");
                // The new row has a fixed id and name, whatever was sent, so the properties of the
                // request have to be checked on the recorded request.
                return Json(
                    Row("0a000000-0000-4000-8000-0000000000ff", "New", "2026-02-01T00:00:00.000Z"));
              })
      .Repeatedly();
  fake.OnCall("POST", "/v1/databases",
              [](const RecordedRequest&) { return Json(Container(kOneDb)); })
      .Repeatedly();
  fake.OnCall("GET", std::string("/v1/pages/") + kRowPage,
              [](const RecordedRequest&) {
                json::object row = Row(kRowPage, "First", "2026-01-01T00:00:00.000Z");
                // Names both the source and its database, so a reader can find the row's schema
                // without another lookup.
                row["parent"] = {{"type", "data_source_id"},
                                 {"data_source_id", kOneSource},
                                 {"database_id", kOneDb}};
                return Json(row);
              })
      .Repeatedly();
  fake.OnCall("PATCH", std::string("/v1/pages/") + kRowPage,
              [](const RecordedRequest&) {
                return Json(Row(kRowPage, "First", "2026-01-01T00:00:00.000Z"));
              })
      .Repeatedly();
}

}  // namespace quillet::testing::data_sources
