// Output into a pipe whose reader has gone (`quillet ... | head -1`): the run ends on its own,
// without a signal, a crash report or an error about the pipe. Exit status 0: the reader got
// what it asked for.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdlib>

#include "faults/raw_server.h"
#include "faults/spawn.h"
#include "support/fake_notion.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

std::map<std::string, std::string> ChildEnv(const std::string& home) {
  std::map<std::string, std::string> env;
  env["HOME"] = home;
  env["XDG_CONFIG_HOME"] = home + "/.config";
  env["NOTION_TOKEN"] = "secret_pipe_token";
  env["PATH"] = "/usr/bin:/bin";
  return env;
}

TEST(ClosedPipe, EndsQuietly) {
  // Several megabytes of output, far beyond the pipe's buffer.
  std::string body = R"({"object":"list","results":[)";
  for (int i = 0; i < 20000; ++i) {
    if (i) body += ',';
    body += R"({"object":"block","id":"b)" + std::to_string(i) +
            R"(","type":"paragraph","paragraph":{"rich_text":[]}})";
  }
  body += R"(],"has_more":false,"next_cursor":null})";
  RawServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body,
                   QUILLET_LOOPBACK_PORT);
  TempDir home;
  for (int lines : {0, 1, 3}) {
    for (bool debug : {false, true}) {
      SCOPED_TRACE("lines " + std::to_string(lines) + (debug ? " with --debug" : ""));
      SpawnOptions options;
      options.env = ChildEnv(home.path());
      options.stdout_lines = lines;
      std::vector<std::string> argv = {QUILLET_LOOPBACK_BINARY, "api", "GET",
                                       "/v1/blocks/b/children"};
      if (debug) argv.push_back("--debug");
      auto r = Spawn(argv, options);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.exit_status, 0);
      // The trace is on stderr; no error line joins it.
      EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err.substr(0, 200);
      if (!debug) {
        EXPECT_EQ(r.err, "");
      }
    }
  }
}

TEST(ClosedPipe, ExportToAClosedPipe) {
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  const std::string db = "59833787-2cf9-4fdf-8782-e53db20768a5";
  boost::json::value rows = FixtureJson("query_results.json");  // the only page
  rows.as_object()["has_more"] = false;
  rows.as_object()["next_cursor"] = nullptr;
  TempDir home;
  for (const char* format : {"csv", "json", "md"}) {
    SCOPED_TRACE(format);
    fake.OnFixture("GET", "/v1/databases/" + db, "database.json");
    fake.OnJson("POST", "/v1/databases/" + db + "/query", rows);
    SpawnOptions options;
    options.env = ChildEnv(home.path());
    options.stdout_lines = 1;
    auto r = Spawn({QUILLET_LOOPBACK_BINARY, "db", "export", db, "--format", format}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// A filter's results go out as they come: a program that makes more than memory holds ends
// quietly when the reader has what it wants, whatever the command.
TEST(ClosedPipe, AnEndlessFilterEndsWithThePipe) {
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  const std::string db = "59833787-2cf9-4fdf-8782-e53db20768a5";
  boost::json::value rows = FixtureJson("query_results.json");
  rows.as_object()["has_more"] = false;
  rows.as_object()["next_cursor"] = nullptr;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  fake.OnFixture("GET", "/v1/databases/" + db, "database.json").Repeatedly();
  fake.OnJson("POST", "/v1/databases/" + db + "/query", rows).Repeatedly();
  TempDir home;
  const std::vector<std::vector<std::string>> runs = {
      {"user", "me", "--jq", "range(1e10)"},
      {"db", "export", db, "--format", "ndjson", "--jq", "range(1e10)"},
      {"db", "export", db, "--jq", "range(1e10)"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1]);
    SpawnOptions options;
    options.env = ChildEnv(home.path());
    options.stdout_lines = 3;
    std::vector<std::string> argv = {QUILLET_LOOPBACK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = Spawn(argv, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace quillet::testing
