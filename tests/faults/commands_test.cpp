// The same faults through real commands: each ends in one "Error: " line, exit 1, and no
// partial output on stdout.
#include <gtest/gtest.h>

#include "faults/raw_server.h"
#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

const std::vector<std::vector<std::string>> kCommands = {
    {"user", "me"}, {"search", "x"}, {"search", "--all"}, {"user", "list", "--all"},
    {"user", "me", "--format", "json"}, {"search", "-f", "json"}};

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
      ExpectOneErrorLine(RunAt(base, args), "");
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
      ExpectOneErrorLine(r, "");
    }
  }
}

TEST(CommandFaults, ListsEndWhenTheCursorDoesNotMove) {
  FakeNotion fake;
  auto page = [](const std::string& tail) {
    return R"({"object":"list","results":[{"object":"user","id":"u1","type":"person","name":"Ann","person":{"email":"a@x"}}],)" +
           tail + "}";
  };
  fake.On("GET", "/v1/users", 200, page(R"("has_more":true,"next_cursor":null)"));
  auto r = RunCli(fake, {"user", "list", "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fake.Requests().size(), 1u);
  fake.Clear();
  // The second page names the cursor it was asked with: the list ends there.
  fake.On("GET", "/v1/users?page_size=100", 200, page(R"("has_more":true,"next_cursor":"same")"));
  fake.On("GET", "/v1/users?page_size=100&start_cursor=same", 200,
          page(R"("has_more":true,"next_cursor":"same")"));
  r = RunCli(fake, {"user", "list", "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fake.Requests().size(), 2u);
}

}  // namespace
}  // namespace quillet::testing
