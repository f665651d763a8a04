// --jq over what commands print: strings raw, other values compact, one result a line; a
// filter jq refuses stops the run before any request.
#include <gtest/gtest.h>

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
      {{"user", "me", "--jq", ".bot.owner"}, R"({"type":"workspace","workspace":true})" "\n"},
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
  EXPECT_EQ(r.out,
            "69b25f73-64ef-495d-91e5-b341f88a3232\n11fc2494-14ae-42c9-af48-6b5409ec305f\n");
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
      {{"user", "me", "--jq", ".results["}, users, "", "usage_error", "jq: error: syntax error",
       nullptr},
      {{"user", "list", "--jq", ".results[] | .name, (.name | .x)"}, users, "Ada Park\n", "error",
       "jq: error: Cannot index string with string \"x\"", "/v1/users"},
      {{"api", "GET", "/v1/users", "--jq", ".name"}, "<html>busy</html>", "", "error",
       "jq: invalid input: ", "/v1/users"},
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

}  // namespace
}  // namespace quillet::testing
