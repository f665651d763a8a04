// Replies and inputs that once passed for success or ran without end: empty IDs, redirects,
// trees that never end, output that cannot be written.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/process.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr const char* kId = "59833787-2cf9-4fdf-8782-e53db20768a5";

// An empty or blank ID would name the collection ("DELETE /v1/blocks/").
TEST(HostileInput, EmptyOrBlankIdSendsNothing) {
  const std::vector<std::vector<std::string>> commands = {
      {"block", "delete", ""}, {"user", "get", " "},   {"page", "view", ""},
      {"db", "query", "\t"},   {"block", "list", " "}, {"page", "delete", ""},
      {"comment", "list", ""}, {"db", "export", ""},   {"block", "get", ""}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    FakeNotion fake;
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: not a Notion ID")) << r.err;
    EXPECT_TRUE(fake.Requests().empty());
  }
}

// A 3xx did nothing of what was asked: an error naming where it pointed, never "✓ …".
TEST(HostileService, RedirectIsAnErrorInCommandsAndApi) {
  const std::vector<std::vector<std::string>> commands = {{"page", "delete", kId},
                                                          {"block", "get", kId},
                                                          {"user", "me"},
                                                          {"api", "GET", "/v1/users/me"},
                                                          {"db", "export", kId}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    FakeNotion fake;
    fake.SkipVerify();  // a sweep: each command meets the redirect at its first request
    Reply moved{301, "", {{"Location", "https://elsewhere.example/v1"}}};
    for (const char* method : {"GET", "PATCH", "DELETE", "POST"}) {
      fake.On(method, "/v1/pages/" + std::string(kId), moved);
      fake.On(method, "/v1/blocks/" + std::string(kId), moved);
      fake.On(method, "/v1/users/me", moved);
      fake.On(method, "/v1/databases/" + std::string(kId), moved);
    }
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("✓"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("301 Moved Permanently redirecting to https://elsewhere.example/v1"),
              std::string::npos)
        << r.err;
  }
}

// A runaway service message is cut: the error line shows its first 1,000 characters.
TEST(HostileService, ErrorLineShowsAThousandCharactersOfTheMessage) {
  FakeNotion fake;
  boost::json::object error = {{"object", "error"},
                               {"status", 400},
                               {"code", "validation_error"},
                               {"message", std::string(5000, 'm')}};
  fake.OnJson("GET", "/v1/users/me", error, 400);
  auto r = RunCli(fake, {"user", "me"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: validation_error: " + std::string(1000, 'm') + "…\n");
}

// A tree that keeps going (every block has one child with children of its own) is walked
// to the depth asked, which may be at most 64.
TEST(HostileService, EndlessTreeStopsAtTheDepthBound) {
  FakeNotion fake;
  std::string parent = kId;
  for (int level = 0; level < 64; ++level) {
    const std::string child = "child-" + std::to_string(level);
    boost::json::object block = {{"object", "block"},
                                 {"id", child},
                                 {"type", "paragraph"},
                                 {"has_children", true},
                                 {"paragraph", {{"rich_text", boost::json::array()}}}};
    boost::json::object list = {{"object", "list"},
                                {"results", boost::json::array{block}},
                                {"has_more", false},
                                {"next_cursor", nullptr}};
    fake.OnJson("GET", "/v1/blocks/" + parent + "/children", list);
    parent = child;
  }
  auto refused = RunCli(fake, {"block", "list", kId, "--depth", "65"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error: invalid --depth 65: at most 64\n");
  EXPECT_TRUE(fake.Requests().empty());

  auto r = RunCli(fake, {"block", "list", kId, "--depth", "64", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fake.Requests().size(), 64u);
}

// Output that cannot be written (a full disk) is an error, in every command group; a
// closed pipe stays quiet (see the pipe tests).
TEST(HostileOutput, FullDiskIsAnErrorInEveryGroup) {
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  fake.SkipVerify();  // a sweep: each command asks for a few of these
  fake.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  fake.OnFixture("GET", "/v1/users", "users.json").Repeatedly();
  fake.OnFixture("POST", "/v1/search", "search_results.json").Repeatedly();
  fake.OnFixture("GET", std::string("/v1/pages/") + kId, "page.json").Repeatedly();
  fake.OnFixture("GET", std::string("/v1/databases/") + kId, "database.json").Repeatedly();
  std::string rows = Fixture("query_results.json");
  rows.replace(rows.find("\"has_more\": true"), 16, "\"has_more\": false");
  fake.On("POST", std::string("/v1/databases/") + kId + "/query", 200, rows).Repeatedly();
  fake.OnFixture("GET", std::string("/v1/blocks/") + kId + "/children", "blocks.json").Repeatedly();
  // The Markdown view reads the children of those blocks too: a branch it cannot read fails it.
  const boost::json::value listed = FixtureJson("blocks.json");
  for (const auto& block : listed.at("results").as_array()) {
    const auto* has_children = block.as_object().if_contains("has_children");
    if (has_children == nullptr || !has_children->as_bool()) continue;
    fake.On("GET", "/v1/blocks/" + std::string(block.at("id").as_string()) + "/children", 200,
            R"({"object":"list","results":[],"has_more":false,"next_cursor":null})")
        .Repeatedly();
  }
  fake.OnFixture("GET", "/v1/comments", "comments.json").Repeatedly();
  fake.OnFixture("GET", "/v1/file_uploads", "file_uploads.json").Repeatedly();
  TempDir home;
  const std::vector<std::vector<std::string>> commands = {
      {"user", "me"},
      {"search", "x"},
      {"page", "view", kId, "-f", "md"},
      {"db", "query", kId},
      {"db", "export", kId},
      {"block", "list", kId},
      {"comment", "list", kId},
      {"file", "list"},
      {"api", "GET", "/v1/users/me"},
      {"auth", "status"},
      {"help", "user"},
      {"user", "list", "-f", "json"},
      {"user", "me", "--jq", "range(1e9)"},
      {"db", "export", kId, "-f", "ndjson"},
      {"db", "export", kId, "-f", "ndjson", "--jq", "range(1e9)"},
      {"db", "export", kId, "--jq", "range(1e9)"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full",
                                     QUILLET_LOOPBACK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.inherit_env = false;
    options.env = {{"HOME", home.path()},
                   {"XDG_CONFIG_HOME", home.path() + "/config"},
                   {"NOTION_TOKEN", "secret_full"},
                   {"PATH", "/usr/bin:/bin"}};
    auto r = RunProcess(argv, options);
    EXPECT_EQ(r.status, 1);
    // The Error: line, or the JSON error of a run that asked for JSON.
    EXPECT_NE(r.err.find("write output: no space left on device"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quillet::testing
