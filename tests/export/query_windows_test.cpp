// Queries past the service's cap on the rows of one query: a fake that ends every query after
// 250 rows, as the service does after 10,000.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <set>

#include "commands/db/db_fixtures.h"
#include "export/query_windows.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// Not a multiple of the fake's page size of 100, so a capped query ends on a short page: 100, 100,
// then 50 rows.
constexpr std::size_t kCap = 250;

// "2026-01-01T00:00:00.000Z" plus `minutes`.
std::string CreatedAt(int minutes) {
  char text[32];
  // Minute 124 gives 02:04 on the first, and minute 1440 starts the second. Fields are padded to a
  // fixed width, so comparing these strings as text compares the times; that holds for minutes
  // within January.
  std::snprintf(text, sizeof text, "2026-01-%02dT%02d:%02d:00.000Z", 1 + minutes / 1440,
                minutes / 60 % 24, minutes % 60);
  return text;
}

// The on_or_after bound on created_time in a query filter, empty when none.
std::string Since(const json::value& filter) {
  if (const json::object* f = filter.if_object()) {
    if (auto* t = f->if_contains("timestamp"); t && *t == "created_time")
      return std::string(f->at("created_time").at("on_or_after").as_string());
    // A bound added to a caller's filter sits inside an "and", so its conditions are searched in
    // turn and the first bound found wins.
    if (auto* all = f->if_contains("and"))
      for (const auto& c : all->as_array())
        if (auto s = Since(c); !s.empty()) return s;
  }
  return "";
}

// Rows row-0 … row-N-1, two created in each minute (so passes that start at a row's time
// meet rows they had already); unsorted queries list the newest first.
class CappedService {
 public:
  // `source`: under 2026-03-11 the rows are those of this data source, the database's only one.
  CappedService(FakeNotion& fake, int rows, bool same_time = false, const char* source = nullptr) {
    json::array all = NumberedRows(0, rows);
    // Rows 248 and 249 share minute 124, for example, so a pass bounded by the time of row 249
    // gets both again. With same_time all rows share minute 0.
    for (int i = 0; i < rows; ++i)
      all[i].as_object()["created_time"] = CreatedAt(same_time ? 0 : i / 2);
    // With a source, the database reply just names it, and the schema and the query are served
    // under the data source's own path.
    if (source != nullptr) {
      json::object container{
          {"object", "database"},
          {"id", kTasksId},
          {"data_sources", json::array{json::object{{"id", source}, {"name", "Tasks"}}}}};
      fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, container).Repeatedly();
      json::object schema = TasksDatabase();
      schema["object"] = "data_source";
      schema["id"] = source;
      fake.OnJson("GET", std::string("/v1/data_sources/") + source, schema).Repeatedly();
    } else {
      fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase()).Repeatedly();
    }
    // The rows are captured by value because the handler is called after this constructor has
    // returned.
    auto answer = [all](const RecordedRequest& req) {
      json::object body = req.Json().as_object();
      std::vector<json::value> rows(all.begin(), all.end());
      const bool by_time = body.contains("sorts");
      // The presence of any sorts counts as oldest first; what they say is not looked at.
      if (!by_time) std::reverse(rows.begin(), rows.end());
      if (auto* filter = body.if_contains("filter")) {
        // Only the time bound is applied. Other conditions in the filter are ignored, so a test
        // may send one and still expect all the rows.
        const std::string since = Since(*filter);
        std::erase_if(rows, [&](const json::value& r) {
          return std::string(r.at("created_time").as_string()) < since;
        });
      }
      const std::size_t served = std::min(rows.size(), kCap);
      std::size_t from = 0;
      // A cursor is simply the offset of the next row as text, such as "100" or "200".
      if (auto* c = body.if_contains("start_cursor"))
        from = std::stoul(std::string(c->as_string()));
      const std::size_t to = std::min(from + 100, served);
      json::array page(rows.begin() + static_cast<long>(from),
                       rows.begin() + static_cast<long>(to));
      json::object reply =
          QueryPage(std::move(page), to < served, to < served ? std::to_string(to) : "");
      // The last page of a capped query has no next cursor, just like a real end; this status is
      // what tells them apart. A result of exactly 250 rows is complete and does not carry it.
      if (to == served && rows.size() > kCap)
        reply["request_status"] = json::object{{"type", "incomplete"},
                                               {"incomplete_reason", "query_result_limit_reached"}};
      return Reply{200, json::serialize(reply), {}};
    };
    fake.OnCall("POST",
                source != nullptr ? std::string("/v1/data_sources/") + source + "/query"
                                  : QueryPath(kTasksId),
                answer)
        .Repeatedly();
  }
};

// A multiset ignores order but keeps duplicates, so a row read twice by overlapping passes fails
// the comparison just as a lost one does.
std::multiset<std::string> Titles(const json::array& rows, const char* key) {
  std::multiset<std::string> titles;
  for (const auto& r : rows) titles.insert(std::string(r.at(key).as_string()));
  return titles;
}

std::multiset<std::string> Expected(int rows, const char* prefix) {
  std::multiset<std::string> want;
  for (int i = 0; i < rows; ++i) want.insert(prefix + std::to_string(i));
  return want;
}

TEST(QueryWindows, QueryAllAndExportReadEveryRowOnce) {
  // Well past the cap, exactly at it, and one over. With 251 rows the first query, newest first,
  // leaves out just row-0.
  for (int rows : {600, 250, 251}) {
    FakeNotion fake;
    CappedService service(fake, rows);
    auto query = RunCli(fake, {"db", "query", kTasksId, "--all", "--format", "json"});
    ASSERT_EQ(query.status, 0) << query.err;
    json::value got = json::parse(query.out);
    EXPECT_EQ(got.at("count").as_int64(), rows);
    EXPECT_EQ(Titles(got.at("results").as_array(), "id"), Expected(rows, "row-")) << rows;

    auto exported = RunCli(fake, {"db", "export", kTasksId, "--format", "json"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Titles(json::parse(exported.out).as_array(), "Task"), Expected(rows, "Row ")) << rows;
  }
}

// The same passes over a data source under 2026-03-11.
TEST(QueryWindows, DataSourcesAreReadPastTheCapToo) {
  constexpr const char* kSource = "5a000000-0000-4000-8000-000000000001";
  FakeNotion fake;
  // The rows and the cap are as before, but the fake answers queries on the data source's path and
  // not on the database's.
  CappedService service(fake, 600, false, kSource);
  auto query = RunCli(fake, {"db", "query", kTasksId, "--all", "--format", "json",
                             "--notion-version", "2026-03-11"});
  ASSERT_EQ(query.status, 0) << query.err;
  json::value got = json::parse(query.out);
  EXPECT_EQ(got.at("count").as_int64(), 600);
  EXPECT_EQ(Titles(got.at("results").as_array(), "id"), Expected(600, "row-"));
  auto exported = RunCli(
      fake, {"db", "export", kTasksId, "--format", "json", "--notion-version", "2026-03-11"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(Titles(json::parse(exported.out).as_array(), "Task"), Expected(600, "Row "));
}

TEST(QueryWindows, LaterPassesGoByCreationTimeWithinTheCallersFilter) {
  FakeNotion fake;
  CappedService service(fake, 600);
  const std::string caller = R"({"property":"Done","checkbox":{"equals":true}})";
  auto r = RunCli(fake, {"db", "query", kTasksId, "--all", "--filter-json", caller});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<json::value> bodies;
  // The GET requests for the schema are skipped, so the indexes below count query pages alone.
  for (const auto& req : fake.Requests())
    if (req.method == "POST") bodies.push_back(req.Json());
  // Passes start at bodies 0, 3, 6 and 9. The last one covers rows 496 to 599, which takes two
  // pages.
  ASSERT_EQ(bodies.size(), 11u);  // three passes of 250 (3 pages each), then the last 104
  const json::value ascending =
      json::parse(R"([{"timestamp":"created_time","direction":"ascending"}])");
  // The first pass sends the caller's filter as it is, with no sort or bound added.
  EXPECT_EQ(bodies[0], json::parse(R"({"filter":)" + caller + "}"));
  // The first pass followed the service's order: the next starts from the beginning.
  EXPECT_EQ(bodies[3], json::parse(R"({"filter":)" + caller + R"(,"sorts":)" +
                                   json::serialize(ascending) + "}"));
  EXPECT_EQ(bodies[4].at("start_cursor"), "100");
  // The second pass ends with row 249, created at minute 249 / 2 = 124. The bound includes that
  // minute, since another row created in it might not have been read yet.
  const json::value bound = json::parse(
      R"({"timestamp":"created_time","created_time":{"on_or_after":")" + CreatedAt(124) + R"("}})");
  EXPECT_EQ(
      bodies[6],
      (json::object{{"filter", json::object{{"and", json::array{json::parse(caller), bound}}}},
                    {"sorts", ascending}}));
  // The third pass runs from row 248 to row 497, and 497 / 2 = 248.
  EXPECT_EQ(Since(bodies[9].at("filter")), CreatedAt(248));
  // Rows met again, such as 248 and 249, must not be counted twice.
  EXPECT_NE(r.out.find("600 row(s)"), std::string::npos);
}

TEST(QueryWindows, AFilterThatIsAnAndGrowsByOneCondition) {
  const json::object body = json::parse(R"({"page_size":100,"start_cursor":"c",
      "filter":{"and":[{"property":"A","checkbox":{"equals":true}}]},"sorts":[{"property":"A","direction":"descending"}]})")
                                .as_object();
  // The new condition joins the existing list instead of wrapping it in a second "and". The cursor
  // is dropped because it belongs to the earlier query, and the caller's sort gives way to
  // creation time, which the bound depends on; page_size is kept.
  EXPECT_EQ(exporting::WindowBody(body, "T"), json::parse(R"({"page_size":100,
      "filter":{"and":[{"property":"A","checkbox":{"equals":true}},{"timestamp":"created_time","created_time":{"on_or_after":"T"}}]},
      "sorts":[{"timestamp":"created_time","direction":"ascending"}]})"));
}

TEST(QueryWindows, RowsAllCreatedAtOneTimeCannotBeReadPastTheCap) {
  FakeNotion fake;
  // With 300 rows at one time, a bound at that time excludes none of them, so each sorted pass
  // returns the same first 250.
  CappedService service(fake, 300, true);
  for (std::vector<std::string> args : {std::vector<std::string>{"db", "query", kTasksId, "--all"},
                                        std::vector<std::string>{"db", "export", kTasksId}}) {
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1) << args[1];
    // Nothing is printed to standard output, so rows read before the failure cannot be taken for a
    // full result.
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_EQ(r.err,
              "Error: query database: the service ends the query early and reading on from " +
                  CreatedAt(0) + " gives no new rows\n");
  }
}

}  // namespace
}  // namespace quillet::testing
