// The same faults through real commands: each ends in one "Error: " line (a JSON error object
// when the command line asked for JSON), exit 1, and no partial output on stdout.
#include <gtest/gtest.h>

#include "faults/raw_server.h"
#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

const std::vector<std::vector<std::string>> kCommands = {{"user", "me"},
                                                         {"search", "x"},
                                                         {"search", "--all"},
                                                         {"user", "list", "--all"},
                                                         {"user", "me", "--format", "json"},
                                                         {"search", "-f", "json"}};

// The one request each of those commands makes first: method and path.
std::pair<std::string, std::string> FirstRequest(const std::vector<std::string>& args) {
  if (args[0] == "search") return {"POST", "/v1/search"};
  return {"GET", args[1] == "me" ? "/v1/users/me" : "/v1/users"};
}

TEST(CommandFaults, TransportFailures) {
  std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n{\"object\":\"list\",\"resu");
  for (const auto& args : kCommands) {
    for (const auto& base : {refused, cut.BaseUrl()}) {
      SCOPED_TRACE(args[0] + " " + args[1] + " at " + base);
      ExpectOneErrorLine(RunAt(base, args), "", AsksForJson(args));
    }
  }
}

TEST(CommandFaults, BadReplies) {
  std::string truncated = Fixture("search_results.json");
  truncated.resize(truncated.size() / 3);
  struct Case {
    const char* what;
    int status;
    std::string body;
    int delay_ms = 0;
  } cases[] = {
      {"html 502", 502, "<html><body><h1>502 Bad Gateway</h1></body></html>"},
      {"truncated JSON", 200, truncated},
      {"not an object", 200, "[]"},
      {"empty reply", 200, ""},
      {"slower than the time-out", 200, Fixture("search_results.json"), 600},
  };
  for (const auto& c : cases) {
    for (const auto& args : kCommands) {
      SCOPED_TRACE(std::string(c.what) + ": " + args[0] + " " + args[1]);
      FakeNotion fake;
      Reply reply;
      reply.status = c.status;
      reply.body = c.body;
      reply.delay_ms = c.delay_ms;
      const auto [method, path] = FirstRequest(args);
      auto scripted = fake.On(method, path, reply);
      if (c.status >= 500) scripted.Repeatedly();  // a read is sent again after a server error
      CliOptions options;
      options.timeout_ms = 200;
      auto r = RunCli(fake, args, options);
      ExpectOneErrorLine(r, "", AsksForJson(args));
    }
  }
}

// Every cursor loop, against a service that hands out A, B, A, … or claims more pages
// without a cursor: one error line, after a few requests, never an endless run or a
// partial list with exit 0.
TEST(CommandFaults, EveryCursorLoopStopsAtARepeatedOrMissingCursor) {
  const std::string db = "59833787-2cf9-4fdf-8782-e53db20768a5";
  const std::string block = "b55c9c91-384d-452b-81db-d1ef79372b75";
  const std::vector<std::vector<std::string>> commands = {{"user", "list", "--all"},
                                                          {"search", "--all"},
                                                          {"db", "query", db, "--all"},
                                                          {"db", "export", db},
                                                          {"block", "list", block, "--all"},
                                                          {"page", "view", block},
                                                          {"comment", "list", block, "--all"},
                                                          {"db", "list", "--all"},
                                                          {"page", "list", "--all"}};
  for (bool cycle : {true, false}) {
    for (const auto& args : commands) {
      SCOPED_TRACE((cycle ? "cycle: " : "no cursor: ") + args[0] + " " + args[1]);
      FakeNotion fake;
      fake.SkipVerify();  // a sweep: each command asks for its own few of these
      auto pages = [cycle](const RecordedRequest& r) {
        std::string at;
        if (auto k = r.query.find("start_cursor="); k != std::string::npos)
          at = r.query.substr(k + 13);
        if (auto body = r.Json(); body.is_object() && body.as_object().contains("start_cursor"))
          at = body.at("start_cursor").as_string();
        const std::string next = !cycle ? "null" : at == "A" ? "\"B\"" : "\"A\"";
        return Reply{
            200, R"({"object":"list","results":[],"has_more":true,"next_cursor":)" + next + "}"};
      };
      for (const char* method : {"GET", "POST"}) {
        fake.OnCall(method, "/v1/users", pages).Repeatedly();
        fake.OnCall(method, "/v1/search", pages).Repeatedly();
        fake.OnCall(method, "/v1/databases/" + db + "/query", pages).Repeatedly();
        fake.OnCall(method, "/v1/blocks/" + block + "/children", pages).Repeatedly();
        fake.OnCall(method, "/v1/comments", pages).Repeatedly();
      }
      fake.OnFixture("GET", "/v1/databases/" + db, "database.json").Repeatedly();
      fake.OnFixture("GET", "/v1/pages/" + block, "page.json").Repeatedly();
      auto r = RunCli(fake, args);
      ExpectOneErrorLine(r, "");
      EXPECT_NE(r.err.find("the service repeated a cursor"), std::string::npos) << r.err;
      EXPECT_LE(fake.Requests().size(), 4u);
    }
  }
}

}  // namespace
}  // namespace quillet::testing
