// --jq over what commands print: strings raw, other values compact, one result a line; a
// filter jq refuses stops the run before any request.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/json.hpp>
#include <string>
#include <vector>

#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/list_output.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

json::value SearchResult(int i) { return FixtureJson("search_results.json").at("results").at(i); }

TEST(Jq, FiltersTheJsonOfEachKindOfCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"user", "me", "--jq", ".name"}, "Workspace Helper\n"},
      {{"user", "me", "--jq", ".bot.owner"},
       R"({"type":"workspace","workspace":true})"
       "\n"},
      {{"user", "list", "--jq", ".results[].name"}, "Ada Park\nTomás Reyes\nRelease Notes\n"},
      {{"user", "list", "--jq", ".results | length"}, "3\n"},
      // --jq with --format table still prints JSON: the filter implies it.
      {{"user", "me", "-f", "table", "--jq", ".type"}, "bot\n"},
      {{"api", "GET", "/v1/users", "--jq", ".results[0].name"}, "Ada Park\n"},
      {{"user", "list", "--jq", ".results[] | select(.type == \"bot\") | .name"},
       "Release Notes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    FakeNotion fake;
    if (c.args[1] == "me")
      fake.OnFixture("GET", "/v1/users/me", "user_me.json");
    else
      fake.OnFixture("GET", "/v1/users", "users.json");
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// With --all the filter sees the collected list, as the JSON output shows it.
TEST(Jq, AllFiltersTheCollectedResults) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", SearchPage(json::array{SearchResult(0)}, true, "c2"));
  fake.OnJson("POST", "/v1/search", SearchPage(json::array{SearchResult(1)}, false, nullptr));
  auto r = RunCli(fake, {"search", "--all", "--jq", ".results[].id"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "69b25f73-64ef-495d-91e5-b341f88a3232\n11fc2494-14ae-42c9-af48-6b5409ec305f\n");
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST(Jq, RunsOnEachNdjsonLine) {
  FakeNotion fake;
  fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(1, 2), true, "c2"));
  fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(3, 1), false));
  auto r = RunCli(fake, {"db", "query", kTasksId, "--all", "-f", "ndjson", "--jq", ".id"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "row-1\nrow-2\nrow-3\n");
}

// A filter jq refuses stops the run before any request (a usage error); a runtime error ends
// it with jq's message after the results before it; `api` passes a reply that is not JSON to
// jq, which cannot read it.
TEST(Jq, ErrorsCarryJqsMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string reply;  // of every GET
    std::string out;
    const char* code;
    std::string message;  // how it starts
    const char* path;     // the one request, if any
  };
  const std::string users = Fixture("users.json");
  const Case cases[] = {
      {{"user", "me", "--jq", ".results["},
       users,
       "",
       "usage_error",
       "jq: error: syntax error",
       nullptr},
      {{"user", "list", "--jq", ".results[] | .name, (.name | .x)"},
       users,
       "Ada Park\n",
       "error",
       "jq: error: Cannot index string with string \"x\"",
       "/v1/users"},
      {{"api", "GET", "/v1/users", "--jq", ".name"},
       "<html>busy</html>",
       "",
       "error",
       "jq: invalid input: ",
       "/v1/users"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    FakeNotion fake;  // unscripted requests fail the test: none is made before the filter compiles
    if (c.path != nullptr) fake.On("GET", c.path, 200, c.reply);
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    const json::value err = json::parse(r.err).at("error");
    EXPECT_EQ(err.at("code"), c.code);
    EXPECT_EQ(std::string(err.at("message").as_string()).rfind(c.message, 0), 0u) << r.err;
  }
}

// halt and halt_error end the run as jq's own do: the message as jq writes it on standard
// error (not an error object), the exit status the program chose; error(null) is an error.
TEST(Jq, HaltEndsTheRunWithItsMessageAndStatus) {
  struct Case {
    std::string program;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {".name | halt_error", "", "Workspace Helper", 5},
      {"{type} | halt_error(5)", "", "{\"type\":\"bot\"}\n", 5},
      {".name, (\"done\\n\" | halt_error(2))", "Workspace Helper\n", "done\n", 2},
      {".type, halt", "bot\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    FakeNotion fake;
    fake.OnFixture("GET", "/v1/users/me", "user_me.json");
    auto r = RunCli(fake, {"user", "me", "--jq", c.program});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  auto r = RunCli(fake, {"user", "me", "--jq", "error(null)"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(json::parse(r.err).at("error").at("message"), "jq: error (not a string): null");
}

// The streamed export stops at a halt: the rows before it are written, no later page is
// asked for, and the halt's status is the run's.
TEST(Jq, HaltStopsAStreamedExport) {
  FakeNotion fake;
  fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
  // Pages of 2 rows without end: the export goes on until the halt stops it (the fetching
  // runs a few pages ahead of the writing).
  std::atomic<int> pages = 0;  // counted on the fake's thread
  fake.OnCall("POST", QueryPath(kTasksId),
              [&pages](const RecordedRequest&) {
                ++pages;
                Reply reply;
                reply.body = json::serialize(QueryPage(NumberedRows(2 * pages - 1, 2), true,
                                                       "c" + std::to_string(pages + 1)));
                return reply;
              })
      .Repeatedly();
  auto r = RunCli(fake,
                  {"db", "export", kTasksId, "--format", "ndjson", "--jq",
                   "if .id == \"row-4\" then \"stop at \\(.id)\\n\" | halt_error(4) else .id end"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "row-1\nrow-2\nrow-3\n");
  EXPECT_EQ(r.err, "stop at row-4\n");
  EXPECT_LT(pages, 20);
}

// jq's debug messages go to standard error as jq writes them.
TEST(Jq, DebugMessagesGoToStandardError) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  auto r = RunCli(fake, {"user", "me", "--jq", ".name | debug | length"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16\n");
  EXPECT_EQ(r.err, "[\"DEBUG:\",\"Workspace Helper\"]\n");
}

// On a terminal the export's filtered text is shown with its controls escaped, as every other
// --jq output is; a pipe or a file gets the bytes the program made.
TEST(Jq, ExportOnATerminalShowsControlsEscaped) {
  for (const bool ndjson : {false, true}) {
    SCOPED_TRACE(ndjson);
    FakeNotion fake;
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase()).Repeatedly();
    json::array rows = NumberedRows(1, 1);
    rows[0].at("properties").at("Task").as_object()["title"] = json::array{
        json::object{{"type", "text"}, {"plain_text", "a\x1b]0;owned\x07\xc2\x9b\u202e b"}}};
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage(rows, false)).Repeatedly();
    std::vector<std::string> args = {"db", "export", kTasksId, "--jq",
                                     ndjson ? ".Task" : ".[0].Task"};
    if (ndjson) args.insert(args.end(), {"--format", "ndjson"});
    CliOptions terminal;
    terminal.stdout_is_terminal = true;
    auto shown = RunCli(fake, args, terminal);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "a\\x1b]0;owned\\x07\\u009b\\u202e b\n");
    auto piped = RunCli(fake, args);
    EXPECT_EQ(piped.out, "a\x1b]0;owned\x07\xc2\x9b\u202e b\n");
  }
}

}  // namespace
}  // namespace quillet::testing
