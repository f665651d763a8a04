/*
 * Runs `db query` through the CLI against a fake service and checks the request bodies it sends,
 * its stdout and its stderr. A test first queues a schema reply for the GET and one or more row
 * pages for the POST, then runs the command. Replies queued for the same route are handed out in
 * order, which is how paging is played through. The fake also records the requests, so a test can
 * prove that a bad flag stopped the command before it queried; fake.Clear() starts that record
 * afresh between cases.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "commands/db/db_fixtures.h"
#include "render/json.h"
#include "render/output.h"
#include "support/fake_notion.h"
#include "support/lines.h"
#include "support/list_output.h"
#include "support/run_cli.h"
#include "util/display_width.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// The stdout expected for a JSON value: indented by the project's own renderer, plus the final
// newline. Comparisons made with it therefore test the content printed, not the indent style.
std::string Printed(const json::value& v) { return *render::Indented(v) + "\n"; }

// GoogleTest builds a new fixture object for each test, so replies and recorded requests do not
// carry over between tests. Within one test they do, until fake.Clear() is called.
class DbQueryTest : public ::testing::Test {
 protected:
  // Queues a single schema reply. Tests that run the command twice queue it again before the
  // second run.
  void ServeSchema() {
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
  }
  // The page says that no more rows follow, so one request completes the query even with --all.
  void ServeRows(json::array rows) {
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage(std::move(rows), false));
  }
  // Keeps only the POSTs, in the order sent, which leaves out the schema and user lookups since
  // those are GETs. An empty result is how the tests show that no query went out.
  std::vector<json::value> QueryBodies() {
    std::vector<json::value> bodies;
    for (const auto& r : fake.Requests())
      if (r.method == "POST") bodies.push_back(r.Json());
    return bodies;
  }
  FakeNotion fake;
};

// Columns follow the schema's member order, except that the title property moves to the front:
// Estimate, Done, Labels, Task is printed as Task, Estimate, Done, Labels.
TEST_F(DbQueryTest, TableHasTheTitleFirstThenSchemaOrder) {
  // A schema of four properties decides the columns; the rows carry many more.
  json::object db = TasksDatabase();
  json::object& props = db["properties"].as_object();
  // props refers into db, so the wanted members are copied out before db["properties"] is
  // overwritten; props must not be used after that.
  json::object few;
  for (const char* name : {"Estimate", "Done", "Labels", "Task"}) few[name] = props.at(name);
  db["properties"] = few;
  // Sent as built (not re-sorted), so the reply's member order is the one above.
  fake.On("GET", std::string("/v1/databases/") + kTasksId, 200, json::serialize(db));
  json::array rows = FixtureRows();
  rows.push_back(42);  // not an object: no row
  json::object& third = rows[2].as_object()["properties"].as_object();
  // A property the row lacks and a title with no text both print as empty cells; the third
  // expected row checks the two together.
  third.erase("Estimate");
  third["Task"] = json::parse(R"({"type":"title","title":[]})");
  ServeRows(rows);

  auto r = RunCli(fake, {"db", "query", kTasksId});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, TableText({"Task", "Estimate", "Done", "Labels"},
                             {{"Write pricing copy", "5", "✗", "Copy, Web"},
                              {"Design hero section", "8", "✓", ""},
                              {"", "", "✗", "Experiment"}}) +
                       "\n3 row(s)\n");
  EXPECT_EQ(r.err, "");
  auto bodies = QueryBodies();
  ASSERT_EQ(bodies.size(), 1u);
  // Without flags the body is an empty object: no page_size is sent, so the page size is left to
  // the service.
  EXPECT_EQ(bodies[0], json::object());
  EXPECT_EQ(fake.Requests()[0].method, "GET");  // the schema, always first
}

TEST_F(DbQueryTest, ColumnsChooseAndOrderTheTable) {
  ServeSchema();
  ServeRows(FixtureRows());
  // The list is split at commas and the space before Task is trimmed. The order given is final:
  // the title is not moved to the front here.
  auto r = RunCli(fake, {"db", "query", kTasksId, "--columns", "Estimate, Task,Done"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, TableText({"Estimate", "Task", "Done"}, {{"5", "Write pricing copy", "✗"},
                                                            {"8", "Design hero section", "✓"},
                                                            {"", "Set up A/B test", "✗"}}) +
                       "\n3 row(s)\n");

  // A name the schema lacks (names are exact) fails before any query, naming the real ones.
  ServeSchema();
  auto bad = RunCli(fake, {"db", "query", kTasksId, "--columns", "Task,done"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(
      bad.err.starts_with("Error: unknown column \"done\" in --columns; the columns are: "
                          "Task, "))
      << bad.err;
  EXPECT_NE(bad.err.find(", Done"), std::string::npos) << bad.err;
  // fake.Clear() was not called between the two runs, so the record covers both, and a single POST
  // means that the second run stopped before querying.
  EXPECT_EQ(QueryBodies().size(), 1u);  // only the first run's
}

// One filter is sent bare, while two are wrapped in an "and" in command-line order. The operator's
// JSON name depends on the property's type in the schema: > on the date Due becomes "after", and
// >= on the number Estimate becomes "greater_than_or_equal_to". A sort without a direction is
// ascending.
TEST_F(DbQueryTest, RequestBodies) {
  struct Case {
    std::vector<std::string> flags;
    const char* body;
  } cases[] = {
      {{"--filter", "Status=Done"},
       R"({"filter":{"property":"Status","status":{"equals":"Done"}}})"},
      {{"-F", "Status=Done", "--filter", "Estimate>=3"},
       R"({"filter":{"and":[{"property":"Status","status":{"equals":"Done"}},
          {"property":"Estimate","number":{"greater_than_or_equal_to":3}}]}})"},
      {{"--filter", "Due>2024-03-01", "--sort", "Due:desc", "-s", "Task"},
       R"({"filter":{"property":"Due","date":{"after":"2024-03-01"}},
          "sorts":[{"property":"Due","direction":"descending"},
                   {"property":"Task","direction":"ascending"}]})"},
      // Raw JSON wins, and the expression beside it is not even parsed.
      {{"--filter", "Nope=1", "--filter-json",
        R"({"or":[{"property":"Done","checkbox":{"equals":true}}]})"},
       R"({"filter":{"or":[{"property":"Done","checkbox":{"equals":true}}]}})"},
      {{"--filter-json", R"("just text")"}, R"({"filter":"just text"})"},
      {{"--limit", "5", "--cursor", "abc"}, R"({"page_size":5,"start_cursor":"abc"})"},
  };
  for (const auto& c : cases) {
    fake.Clear();
    ServeSchema();
    // More rows exist, yet without --all exactly one request is sent.
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage(FixtureRows(), true, "next-1"));
    std::vector<std::string> args = {"db", "query", kTasksId};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    auto bodies = QueryBodies();
    ASSERT_EQ(bodies.size(), 1u) << c.body;
    // Compared as parsed values, so neither the line breaks in the expected text nor the order of
    // object members matters.
    EXPECT_EQ(bodies[0], json::parse(c.body)) << json::serialize(bodies[0]);
    // The count covers the rows printed, not those in the database: 3, although the reply says
    // that more exist.
    EXPECT_TRUE(r.out.ends_with("\n3 row(s)\n")) << r.out;
  }
}

// Expressions are checked against the schema, so the GET is sent but the POST is not. The error
// quotes the expression at fault: in the first case "Status=Done" passes and "status=Done" fails,
// because property names are matched with their letter case.
TEST_F(DbQueryTest, ExpressionErrorsSendNoQuery) {
  struct Case {
    std::vector<std::string> flags;
    const char* err;
  } cases[] = {
      {{"--filter", "Status=Done", "--filter", "status=Done"},
       "Error: invalid filter \"status=Done\": property \"status\" not found in database\n"},
      {{"--filter", "Status"},
       "Error: invalid filter \"Status\": no valid operator found in expression\n"},
      {{"--filter", "Priority>High"},
       "Error: invalid filter \"Priority>High\": operator \">\" is not supported for select "
       "property \"Priority\"\n"},
      {{"--filter", "Done~=yes"},
       "Error: invalid filter \"Done~=yes\": operator \"~=\" is not supported for checkbox "
       "property \"Done\"\n"},
  };
  for (const auto& c : cases) {
    fake.Clear();
    ServeSchema();
    std::vector<std::string> args = {"db", "query", kTasksId};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(QueryBodies().empty());
  }
  // Raw JSON needs no schema: it is refused before any request.
  fake.Clear();
  auto r = RunCli(fake, {"db", "query", kTasksId, "--filter-json", "{bad"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: invalid --filter-json: ")) << r.err;
  EXPECT_TRUE(fake.Requests().empty());
}

// Filters find people by e-mail as writes do (the workspace's members, asked once).
TEST_F(DbQueryTest, FiltersFindPeopleByEmail) {
  ServeSchema();
  // The filter sent has to carry a user ID, so the address is first looked up in the member list.
  fake.OnFixture("GET", "/v1/users", "users.json");
  ServeRows(FixtureRows());
  auto r = RunCli(fake, {"db", "query", kTasksId, "-F", "Assignee=Ada.Park@example.com"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto bodies = QueryBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], json::parse(R"({"filter":{"property":"Assignee",
      "people":{"contains":"ff6562fa-3eae-4fc1-93cd-995638736adf"}}})"));
}

// A sort or a column the schema lacks is a usage error before any query, naming the real ones.
TEST_F(DbQueryTest, UnknownSortOrColumnSendsNoQuery) {
  struct Case {
    std::vector<std::string> flags;
    const char* starts;
  } cases[] = {
      {{"-s", "Nope"},
       "Error: invalid sort: no property \"Nope\" in the database; the properties are: Task, "},
      {{"-s", "Due:desc", "--sort", "due"}, "Error: invalid sort: no property \"due\""},
      {{"--columns", "Task,Nope"},
       "Error: unknown column \"Nope\" in --columns; the columns are: Task, "},
  };
  for (const auto& c : cases) {
    fake.Clear();
    ServeSchema();
    std::vector<std::string> args = {"db", "query", kTasksId};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    // Only the start is compared, because the message goes on to list the schema's other
    // properties.
    EXPECT_TRUE(r.err.starts_with(c.starts)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(QueryBodies().empty()) << c.starts;
  }
  // As JSON, the error says it is the command line's.
  fake.Clear();
  ServeSchema();
  auto r = RunCli(fake, {"db", "query", kTasksId, "-s", "Nope", "--format", "json"});
  EXPECT_NE(r.err.find("usage_error"), std::string::npos) << r.err;
}

// "id" and "url" are columns too: the row's own, whole.
TEST_F(DbQueryTest, ColumnsTakeTheRowsIdAndUrl) {
  ServeSchema();
  ServeRows(FixtureRows());
  auto r = RunCli(fake, {"db", "query", kTasksId, "--columns", "Task,id,url"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& row : FixtureRows()) {
    // A shortened ID or URL would not be found, so these searches show that the cells are printed
    // whole.
    EXPECT_NE(r.out.find(std::string(row.at("id").as_string())), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(row.at("url").as_string())), std::string::npos) << r.out;
  }
}

// On a 60-column terminal the many-property table fits: no line past 60, the IDs whole, and
// the columns left out named on stderr with the flags that show them.
TEST_F(DbQueryTest, NarrowTerminalLeavesOutColumnsAndKeepsIds) {
  ServeSchema();
  ServeRows(FixtureRows());
  // Putting the fake inside the options selects the RunCli form that can also pose as a terminal
  // of a given width.
  CliOptions terminal;
  terminal.fake = &fake;
  terminal.stdout_is_terminal = true;
  terminal.terminal_columns = 60;
  auto r = RunCli({"db", "query", kTasksId}, terminal);
  ASSERT_EQ(r.status, 0) << r.err;
  // Width is measured in display columns, not bytes: a ✗ takes three bytes in UTF-8, so a byte
  // count would reject lines that fit.
  for (const auto& line : Lines(r.out)) EXPECT_LE(util::DisplayWidth(line), 60u) << line;
  EXPECT_TRUE(r.err.starts_with("Note: left out to fit the terminal: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with(" (see them with --columns, or every column with --wide)\n"))
      << r.err;

  // An ID column chosen is shown whole beside the title.
  ServeSchema();
  ServeRows(FixtureRows());
  // The ID may not be cut, so the other columns have to give way for the line to stay within 60.
  r = RunCli({"db", "query", kTasksId, "--columns", "Task,id,Notes"}, terminal);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& row : FixtureRows())
    EXPECT_NE(r.out.find(std::string(row.at("id").as_string())), std::string::npos) << r.out;
  for (const auto& line : Lines(r.out)) EXPECT_LE(util::DisplayWidth(line), 60u) << line;
}

// A service that sends more rows than asked for is cut to --limit in every form.
TEST_F(DbQueryTest, LimitCutsWhatTheServiceOversends) {
  // pages is the number of queries expected. At 120 rows a page, --limit 150 needs a second page
  // and keeps 30 of its rows; --limit 2 is met by the first page, so 118 rows are dropped and no
  // second query is sent.
  struct Case {
    std::vector<std::string> flags;
    std::size_t pages;
  } cases[] = {{{"--limit", "150"}, 2}, {{"--limit", "2"}, 1}};
  for (const auto& c : cases) {
    for (const char* format : {"table", "json", "ndjson"}) {
      fake.Clear();
      ServeSchema();
      // Each page holds 120 rows whatever page_size asked.
      fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 120), true, "c2"));
      if (c.pages > 1)
        fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(121, 120), true, "c3"));
      std::vector<std::string> args = {"db", "query", kTasksId, "--format", format};
      args.insert(args.end(), c.flags.begin(), c.flags.end());
      auto r = RunCli(fake, args);
      ASSERT_EQ(r.status, 0) << r.err;
      // The limit is read back from the flags, so each case must keep its number in second place.
      // With 150, the output must hold "Row 150" but not "Row 151". With 2, the search for "Row 3"
      // would also catch Row 30 to Row 39.
      const std::size_t limit = std::stoul(c.flags[1]);
      const std::string last = "Row " + std::to_string(limit);
      const std::string past = "Row " + std::to_string(limit + 1);
      EXPECT_NE(r.out.find(last), std::string::npos) << format;
      EXPECT_EQ(r.out.find(past), std::string::npos) << format;
      const std::string form = format;
      if (form == "table") {
        EXPECT_NE(r.out.find("\n" + std::to_string(limit) + " row(s)\n"), std::string::npos);
      } else if (form == "json") {
        EXPECT_EQ(json::parse(r.out).at("results").as_array().size(), limit);
      } else {
        // NDJSON prints one line per row, so newlines count the rows. The cast is there because
        // std::count returns a signed type.
        EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), limit);
      }
      // Each reply claims that more rows follow, so it is the limit alone that ends the paging.
      EXPECT_EQ(QueryBodies().size(), c.pages) << format;
    }
  }
}

// Together with --all, --limit sets the page size and no longer caps the total: --limit 2 still
// yields all 5 rows. Each of the three requests carries page_size 2 and, from the second on, the
// cursor given by the reply before it.
TEST_F(DbQueryTest, AllFollowsTheCursorThroughThreePages) {
  ServeSchema();
  json::array all_rows = NumberedRows(1, 5);
  fake.OnJson("POST", QueryPath(kTasksId),
              QueryPage(json::array{all_rows[0], all_rows[1]}, true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId),
              QueryPage(json::array{all_rows[2], all_rows[3]}, true, "c3"));
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(json::array{all_rows[4]}, false));

  auto r = RunCli(fake, {"db", "query", kTasksId, "--all", "--limit", "2", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The pages are merged into one object with a count and the rows in the order received; the
  // cursors do not appear in it.
  EXPECT_EQ(r.out, Printed(json::object{{"count", 5}, {"results", all_rows}}));
  auto bodies = QueryBodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0], json::parse(R"({"page_size":2})"));
  EXPECT_EQ(bodies[1], json::parse(R"({"page_size":2,"start_cursor":"c2"})"));
  EXPECT_EQ(bodies[2], json::parse(R"({"page_size":2,"start_cursor":"c3"})"));

  // The table collects the same three pages.
  fake.Clear();
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId),
              QueryPage(json::array{all_rows[0], all_rows[1]}, true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId),
              QueryPage(json::array{all_rows[2], all_rows[3]}, true, "c3"));
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(json::array{all_rows[4]}, false));
  r = RunCli(fake, {"db", "query", kTasksId, "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Row 5"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("\n5 row(s)\n")) << r.out;
}

// A lone surrogate in a title reads as U+FFFD and names its row on stderr; the query goes on.
TEST_F(DbQueryTest, LoneSurrogateReadsAsReplacementCharacter) {
  json::array rows = NumberedRows(1, 2);
  std::string page = json::serialize(QueryPage(rows, false));
  const std::size_t at = page.find("Row 2");
  ASSERT_NE(at, std::string::npos);
  // The serialized text is edited, not the JSON value. at + 3 is the space in "Row 2", and the
  // escape takes exactly four hex digits, so the 2 after it remains a character of its own.
  page.replace(at + 3, 1, "\\udc00");  // "Row\udc002"
  const std::string row2 = std::string(rows[1].at("id").as_string());
  for (const char* format : {"table", "json"}) {
    fake.Clear();
    ServeSchema();
    fake.On("POST", QueryPath(kTasksId), 200, page);
    std::vector<std::string> args = {"db", "query", kTasksId, "--all"};
    if (std::string(format) == "json") args.insert(args.end(), {"--format", "json"});
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    // EF BF BD is U+FFFD in UTF-8. The literal is split before the 2 because a \x escape takes in
    // every hex digit that follows and would swallow it.
    EXPECT_NE(r.out.find("Row\xEF\xBF\xBD"
                         "2"),
              std::string::npos)
        << r.out;
    // The whole of stderr is compared, so the intact first row must cause no warning and the
    // second exactly one.
    EXPECT_EQ(r.err,
              "Warning: row " + row2 + ": a lone UTF-16 surrogate in its text is read as U+FFFD\n");
  }
}

// The table keeps only what it can show of a cell, and shows exactly what the whole cell gave:
// long text of several-byte characters, line breaks and escapes, cut at the column's limit.
TEST_F(DbQueryTest, AllKeepsTheShownPartOfLongCells) {
  std::string long_title;
  // Each round adds a two-byte character, a terminal escape sequence, two letters and a line
  // break, so a cut may fall near any of them.
  for (int i = 0; i < 40; ++i) long_title += "é\x1b[1mab\n";
  // The last two titles test where the cut falls: 61 one-byte characters, and 59 followed by a
  // four-byte emoji that a cut counted in bytes could split.
  const std::vector<std::string> titles = {long_title, "short", std::string(61, 'x'),
                                           std::string(59, 'y') + "\xF0\x9F\x98\x80" + "zz"};
  json::array rows = NumberedRows(1, static_cast<int>(titles.size()));
  for (std::size_t i = 0; i < titles.size(); ++i)
    rows[i].at("properties").at("Task").as_object()["title"] =
        json::array{json::object{{"type", "text"}, {"plain_text", titles[i]}}};
  for (bool wide : {false, true}) {
    fake.Clear();
    // A schema with Task alone gives a table of one column, so the expected output can be built
    // from the titles.
    json::object db = TasksDatabase();
    json::object few;
    few["Task"] = db["properties"].as_object().at("Task");
    db["properties"] = few;
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, db);
    ServeRows(rows);
    std::vector<std::string> args = {"db", "query", kTasksId, "--all"};
    if (wide) args.push_back("--wide");
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    if (wide) {
      EXPECT_NE(r.out.find("ab⏎é"), std::string::npos);  // whole, on one line
      continue;
    }
    std::vector<std::vector<std::string>> cells;
    for (const auto& t : titles) cells.push_back({t});
    // TableText is given the whole titles, so a match shows that keeping only part of each cell
    // changes nothing in the printed table.
    EXPECT_EQ(r.out, TableText({"Task"}, cells) + "\n4 row(s)\n");
  }
}

// Without --all, the JSON printed is the service's reply with all its members, not the object of
// count and results that --all builds.
TEST_F(DbQueryTest, JsonWithoutAllPrintsTheReplyWhole) {
  json::value reply = FixtureJson("query_results.json");
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId), reply);
  auto r = RunCli(fake, {"db", "query", kTasksId, "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Printed(reply));
}

TEST_F(DbQueryTest, EmptyResult) {
  ServeSchema();
  ServeRows({});
  auto r = RunCli(fake, {"db", "query", kTasksId});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "No results found.\n");
  ServeSchema();
  ServeRows({});
  r = RunCli(fake, {"db", "query", kTasksId, "--all", "--format", "json"});
  // An empty result under --all prints results as null and not as [], so whoever reads this output
  // must accept both null and an array.
  EXPECT_EQ(r.out, "{\n  \"count\": 0,\n  \"results\": null\n}\n");
}

// The first page succeeds and the second is refused with status 400. Rows must therefore be held
// back until the last page has arrived, or some would already be on stdout when the error comes.
TEST_F(DbQueryTest, ServiceErrors) {
  ServeSchema();
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 2), true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId), ErrorBody("validation_error_property_name"), 400);
  auto r = RunCli(fake, {"db", "query", kTasksId, "--all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // rows of the first page are dropped
  EXPECT_TRUE(r.err.starts_with(
      "Error: query database: validation_error: Stage is not a property that exists."))
      << r.err;

  // Here the schema request itself fails, so no query may follow it. The prefix tells the two
  // failures apart: "get database schema" here, "query database" above.
  FakeNotion missing;
  missing.OnJson("GET", std::string("/v1/databases/") + kTasksId, ErrorBody("object_not_found"),
                 404);
  r = RunCli(missing, {"db", "query", kTasksId});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: get database schema: object_not_found: ")) << r.err;
  EXPECT_EQ(missing.Requests().size(), 1u);
}

// All three bodies arrive with status 200, so only their content can be at fault. Cut-off JSON and
// a top-level array are errors, whereas a bare null counts as an empty result.
TEST_F(DbQueryTest, MalformedRepliesAreErrors) {
  struct Case {
    const char* body;
    const char* err_prefix;
  } cases[] = {
      {"{\"results\": [", "Error: query database: invalid JSON reply: "},
      {"[1, 2]", "Error: query database: JSON reply is an array"},
      {"null", "No results found."},
  };
  for (const auto& c : cases) {
    fake.Clear();
    ServeSchema();
    fake.On("POST", QueryPath(kTasksId), 200, c.body);
    auto r = RunCli(fake, {"db", "query", kTasksId});
    // Joining the streams lets one check serve both the errors and the null case. As stderr comes
    // first, the null case passes only if nothing was written there.
    EXPECT_TRUE((r.err + r.out).starts_with(c.err_prefix)) << c.body << ": " << r.err << r.out;
  }
}

}  // namespace
}  // namespace quillet::testing
