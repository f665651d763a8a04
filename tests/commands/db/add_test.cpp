/*
 * Runs the commands that add rows to a database against a fake service, and checks the page bodies
 * sent, the output and the exit status. For a single row, one bad item stops the command before
 * anything is created; in bulk, bad items and rejected rows are reported while the other rows
 * still go out. A test queues the replies the command will need, the schema and then one per page,
 * runs the command and reads the recorded requests back. Tests with several phases clear the fake
 * in between, which drops both the requests and the queued replies.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// GoogleTest builds a new object for each test, so queued replies and recorded requests do not
// carry over from one test to the next.
class DbAddTest : public ::testing::Test {
 protected:
  // Queues a single schema reply, so it has to be called again for each run and after each
  // Clear().
  void ServeSchema() {
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
  }
  // The schema, then ROWS created pages.
  void ServeRows(int rows) {
    ServeSchema();
    for (int i = 0; i < rows; ++i) fake.OnFixture("POST", "/v1/pages", "page.json");
  }
  // Returns the bodies in the order they were sent. Schema reads and user lookups are filtered
  // out, and rows the service rejected are included, since the fake records the request whatever
  // it answers.
  std::vector<json::value> PageBodies() {
    std::vector<json::value> out;
    for (const auto& r : fake.Requests())
      if (r.method == "POST" && r.path == "/v1/pages") out.push_back(r.Json());
    return out;
  }
  FakeNotion fake;
};

TEST_F(DbAddTest, ConvertsEachValueByItsType) {
  ServeRows(1);
  // The items cover the splitting rules. "Task=A=B" is cut at its first "=", leaving the value
  // "A=B". The labels lose the spaces around them, and the date is cut at "/" into start and end.
  // Estimate is given twice, as 3.5e2 and as 7, and the later one is sent.
  auto r = RunCli(fake, {"db", "add", kTasksId, "Task=A=B", "Estimate=3.5e2", "Done=yes",
                         "Labels= Copy , Web", "Status=Done", "Due=2026-03-01/2026-03-04",
                         "Assignee=9cf79803904f4b528b4da102b6a71798", "Estimate=7"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Row added\n"
            "ID:             953f8bdd-3f60-4000-8de5-65ba24a56ee9\n"
            "URL:            "
            "https://www.notion.so/Launch-pricing-page-953f8bdd3f6040008de565ba24a56ee9\n")
      << r.out;
  auto bodies = PageBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], json::parse(R"({
    "parent": {"database_id": "1e21287c-e783-413b-9d31-2d8a2d2187fe"},
    "properties": {
      "Task": {"title": [{"text": {"content": "A=B"}}]},
      "Estimate": {"number": 7},
      "Done": {"checkbox": true},
      "Labels": {"multi_select": [{"name": "Copy"}, {"name": "Web"}]},
      "Status": {"status": {"name": "Done"}},
      "Due": {"date": {"start": "2026-03-01", "end": "2026-03-04"}},
      "Assignee": {"people": [{"object": "user", "id": "9cf79803904f4b528b4da102b6a71798"}]}
    }})"))
      << json::serialize(bodies[0]);
}

// An item without "=" is refused before the schema is fetched; the rest once it is known.
TEST_F(DbAddTest, ItemErrorsCreateNothing) {
  struct Case {
    const char* item;
    const char* err;
    // True when the error can be found only with the schema at hand. It decides both whether a
    // schema reply is queued and whether one request or none is expected.
    bool fetched;
  } cases[] = {
      {"Task", "Error: invalid property format \"Task\", expected key=value\n", false},
      {"Task = A", "Error: property \"Task \" not found in database schema\n", true},
      {"task=A", "Error: property \"task\" not found in database schema\n", true},
      {"Done=On",
       "Error: value \"On\" for checkbox property \"Done\" is not true/yes/1 or false/no/0\n",
       true},
  };
  for (const auto& c : cases) {
    if (c.fetched) ServeSchema();
    // A valid "Done=1" goes first, to show that a good item does not get a row created when a
    // later one is bad. Names must match exactly: "Task = A" looks for "Task " with its trailing
    // space, and "task" differs in case.
    auto r = RunCli(fake, {"db", "add", kTasksId, "Done=1", c.item});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fake.Requests().size(), c.fetched ? 1u : 0u) << c.item;
    fake.Clear();
  }
}

TEST_F(DbAddTest, JsonModeAndServiceRejection) {
  ServeRows(1);
  auto r = RunCli(fake, {"db", "add", kTasksId, "Task=x", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // JSON mode prints the created page itself in place of the "Row added" lines.
  EXPECT_TRUE(r.out.starts_with("{\n  \"archived\": false,")) << r.out;

  fake.Clear();
  ServeSchema();
  fake.OnJson("POST", "/v1/pages", ErrorBody("validation_error_property_name"), 400);
  r = RunCli(fake, {"db", "add", kTasksId, "Estimate=12"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: add row: validation_error: ")) << r.err;
  // Exactly one body shows that the rejected row was sent and not sent again after the 400.
  ASSERT_EQ(PageBodies().size(), 1u);
  EXPECT_EQ(PageBodies()[0].at("properties"), json::parse(R"({"Estimate":{"number":12}})"));
}

// People by e-mail and "me" are looked up (members once for the run), and a bad value fails
// before the row is written.
TEST_F(DbAddTest, PeopleByEmailOrMe) {
  ServeRows(1);
  // Both lookups are needed here, because the value mixes an e-mail address with "me": the address
  // is searched for among the members, and "me" has a request of its own.
  fake.OnFixture("GET", "/v1/users", "users.json");
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  auto r = RunCli(fake, {"db", "add", kTasksId, "Task=x", "Assignee=Ada.Park@example.com, me"});
  EXPECT_EQ(r.status, 0) << r.err;
  const json::value sent = PageBodies().at(0).at("properties").at("Assignee");
  ASSERT_EQ(sent.at("people").as_array().size(), 2u) << sent;
  // The people are sent in the order they were typed, each as a user object holding the ID that
  // was looked up and not the address.
  EXPECT_EQ(sent.at("people").at(0),
            json::parse(R"({"object":"user","id":"ff6562fa-3eae-4fc1-93cd-995638736adf"})"));
  EXPECT_EQ(sent.at("people").at(1).at("id"), FixtureJson("user_me.json").at("id"));

  fake.Clear();
  // No page reply is queued in this phase, since the unknown address must stop the command after
  // the schema and the member list.
  ServeSchema();
  fake.OnFixture("GET", "/v1/users", "users.json");
  r = RunCli(fake, {"db", "add", kTasksId, "Assignee=nobody@example.com"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: no member of the workspace has the e-mail \"nobody@example.com\"\n");
  EXPECT_TRUE(PageBodies().empty());
}

// Adds row files to the single-row fixture and keeps its schema and page helpers.
class DbAddBulkTest : public DbAddTest {
 protected:
  // Returns the path to pass to --file. The name counts as well as the text, because the file's
  // format is worked out from both: CSV text is read as CSV even under rows.txt, and objects on
  // separate lines are read as NDJSON even under rows.json.
  std::string RowFile(const std::string& text, const std::string& name = "rows.json") {
    return dir.Write(name, text);
  }
  TempDir dir;
};

TEST_F(DbAddBulkTest, BadItemsAreReportedAndTheRowStillSent) {
  ServeRows(3);
  auto r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file",
                         RowFile(R"([{"Task": "A", "Nope": "x", "Done": "maybe"},
                                     {"Task": null, "Done": "YES"}, null])")});
  // Bad items do not make the run fail. They are left out of their row, the row is created without
  // them, and the exit status stays 0.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ 3/3 rows created\n"
            "  ✗ row 1: property \"Nope\" not found\n"
            "  ✗ row 1: value \"maybe\" for checkbox property \"Done\" is not true/yes/1 or "
            "false/no/0\n");
  auto bodies = PageBodies();
  ASSERT_EQ(bodies.size(), 3u);
  // Row 1 loses both "Nope" and "Done" and keeps only its title.
  EXPECT_EQ(bodies[0].at("properties"),
            json::parse(R"({"Task":{"title":[{"text":{"content":"A"}}]}})"));
  // A null clears the property, which for a title is an empty array, and "YES" shows that a
  // checkbox word may be in capitals.
  EXPECT_EQ(bodies[1].at("properties"),
            json::parse(R"({"Task":{"title":[]},"Done":{"checkbox":true}})"));
  // A null in place of a row still creates a page, with no properties.
  EXPECT_EQ(bodies[2].at("properties"), json::object());
}

TEST_F(DbAddBulkTest, AFailingRowFailsTheRunAfterTheSummary) {
  ServeSchema();
  fake.OnFixture("POST", "/v1/pages", "page.json");
  // The refusal is put between two successes, so that the test can tell going on with row 3 from
  // stopping at row 2.
  fake.On("POST", "/v1/pages", 409, json::serialize(ErrorBody("conflict_error")));
  fake.OnFixture("POST", "/v1/pages", "page.json");
  std::string file = RowFile(R"([{"Task": "A"}, {"Task": "B"}, {"Task": "C"}])");

  auto r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file", file});
  // Unlike a bad item, a row that the service refuses makes the exit status 1. The summary still
  // goes to standard output, and the closing error to standard error.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.out.starts_with("✓ 2/3 rows created\n"
                        "  ✗ row 2: conflict_error: Conflict occurred while saving."))
      << r.out;
  EXPECT_TRUE(r.err.ends_with("Error: 1 of 3 rows failed\n")) << r.err;
  EXPECT_EQ(PageBodies().size(), 3u);  // the next row was still attempted

  // The first run used up the replies, so the same sequence is queued again for JSON mode.
  fake.Clear();
  ServeSchema();
  fake.OnFixture("POST", "/v1/pages", "page.json");
  fake.On("POST", "/v1/pages", 409, json::serialize(ErrorBody("conflict_error")));
  fake.OnFixture("POST", "/v1/pages", "page.json");
  r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file", file, "--format", "json"});
  EXPECT_EQ(r.status, 1);
  json::value summary = json::parse(r.out);
  EXPECT_EQ(summary.at("created"), 2);
  EXPECT_EQ(summary.at("total"), 3);
  // Errors are plain strings with the row number inside, counted from 1 as in the text summary.
  ASSERT_EQ(summary.at("errors").as_array().size(), 1u);
  EXPECT_TRUE(summary.at("errors").as_array()[0].as_string().starts_with("row 2: conflict_error"));
}

TEST_F(DbAddBulkTest, JsonSummaryWithoutFailures) {
  ServeRows(2);
  auto r = RunCli(fake, {"db", "add-bulk", kTasksId, "--format", "json", "--file",
                         RowFile(R"([{"Task": "A"}, {"Task": "B"}])")});
  EXPECT_EQ(r.status, 0) << r.err;
  // With no failure "errors" is null and not an empty array, which a script reading the summary
  // has to allow for.
  EXPECT_EQ(r.out, "{\n  \"created\": 2,\n  \"errors\": null,\n  \"total\": 2\n}\n");
}

TEST_F(DbAddBulkTest, InvalidFilesSendNothing) {
  // Ends each JSON message about wrong content or shape. A file that parses but holds no items
  // gets the shorter "no items in file" without it.
  const std::string suffix = " (expected array of {\"Key\": \"Value\"} objects)\n";
  const std::string ndjson = " (expected one object a line)\n";
  struct Case {
    const char* text;
    std::string err;
    // Cases that leave out the third value are written to rows.json.
    std::string name = "rows.json";
  } cases[] = {
      {R"([{"Task": "A", "Due": {"start": "2024-01-01", "x": 1}}])",
       "Error: parse JSON: row 1: value of \"Due\" is an object, not a date range {\"start\", \"end\"}" +
           suffix},
      {R"([{"Task": "A"}, {"Labels": [["a"]]}])",
       "Error: parse JSON: row 2: value of \"Labels\" holds an item that is an array, not a string" +
           suffix},
      {R"(["A"])", "Error: parse JSON: row 1 is a string, not an object" + suffix},
      {R"({"Task": "A"})", "Error: parse JSON: top level is an object, not an array" + suffix},
      {"[]", "Error: no items in file\n"},
      {"null", "Error: no items in file\n"},
      {"{\"Task\": \"A\"}\n\n[1]\n",
       "Error: parse NDJSON: line 3 is an array, not an object" + ndjson, "rows.ndjson"},
      {"{\"Task\": \"A\"}\n{\"Task\": {}}\n",
       "Error: parse NDJSON: line 2: value of \"Task\" is an object, not a date range {\"start\", \"end\"}" +
           ndjson,
       "rows.json"},  // objects a line in a .json file are NDJSON
      {"Task,Done\n\"A,b\",✓\n\"open,✗\n",
       "Error: parse CSV: CSV line 3: a quoted field is never closed\n", "rows.csv"},
      {"Task,Done\nA,✓,x\n", "Error: parse CSV: row 1 has 3 cells, the header 2\n", "rows.csv"},
      {"Task,Task\nA,B\n", "Error: parse CSV: the CSV header names \"Task\" twice\n", "rows.csv"},
      {"Task,Done\n\"A\"x,✓\n", "Error: parse CSV: CSV line 2: text after a closing quote\n",
       "rows.txt"},
      {"Task\n", "Error: no items in file\n", "rows.csv"},
  };
  for (const auto& c : cases) {
    auto r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file", RowFile(c.text, c.name)});
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.err, c.err);
  }
  // The text breaks off inside an object. The middle of the message is the parser's own wording,
  // so only its start and end are compared.
  auto r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file", RowFile("[{\"Task\": ")});
  EXPECT_TRUE(r.err.starts_with("Error: parse JSON: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with(suffix)) << r.err;

  r = RunCli(fake, {"db", "add-bulk", kTasksId});
  EXPECT_EQ(r.err, "Error: --file is required\n");
  // A missing file fails when it is opened, whereas the directory in the next run opens and fails
  // only when read. The two messages name the different steps.
  r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file", dir.File("none.json")});
  EXPECT_EQ(r.err,
            "Error: read file: open " + dir.File("none.json") + ": no such file or directory\n");
  r = RunCli(fake, {"db", "add-bulk", kTasksId, "--file", dir.path()});
  EXPECT_EQ(r.err, "Error: read file: read " + dir.path() + ": is a directory\n");
  // The fake had no replies queued and was not asked for any, so the file is read and checked
  // before even the schema is fetched.
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::testing
