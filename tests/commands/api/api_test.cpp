// The raw request command: method, path, body and standard-input rules.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet {
namespace {

using testing::CliOptions;
using testing::FakeNotion;
using testing::RunCli;

// The path typed without its leading slash must still hit the registered /v1/users/me, and "get"
// must go out as "GET".
TEST(ApiCommand, LowerCaseMethodAndPathWithoutSlash) {
  FakeNotion fake;
  fake.On("GET", "/v1/users/me", 200, R"({"b":1,"a":"<x>"})");
  auto r = RunCli(fake, {"api", "get", "v1/users/me"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"a\": \"\\u003cx\\u003e\",\n  \"b\": 1\n}\n");
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Requests()[0].method, "GET");
  EXPECT_EQ(fake.Requests()[0].Header("authorization"), "Bearer secret_test_token");
}

// The version prefix is added when left out: every endpoint lives under /v1/.
TEST(ApiCommand, PathWithoutVersionGetsIt) {
  // Each spelling gets a fake of its own, so the count of one request below belongs to that run
  // alone.
  for (const char* path : {"users/me", "/users/me"}) {
    FakeNotion fake;
    fake.On("GET", "/v1/users/me", 200, R"({"a":1})");
    auto r = RunCli(fake, {"api", "get", path});
    EXPECT_EQ(r.status, 0) << path << r.err;
    ASSERT_EQ(fake.Requests().size(), 1u);
    EXPECT_EQ(fake.Requests()[0].target, "/v1/users/me");
  }
}

TEST(ApiCommand, MethodTypedIsMethodSent) {
  // An empty body means that no body may be sent. Rows with stdin_is_device true pipe nothing in,
  // so their body can come from --body alone.
  struct Case {
    std::vector<std::string> args;
    std::string stdin_text;
    bool stdin_is_device;
    std::string method;
    std::string body;
  };
  // Piped JSON is written again before it is sent: {"query": "test", "page_size": 2} leaves as
  // {"page_size":2,"query":"test"}. The other rows fix that GET ignores piped input, that --body
  // wins over it, that a body of null sends nothing, and that DELETE may carry a body.
  const std::vector<Case> cases = {
      {{"api", "PATCH", "/v1/pages/abc", "--body", R"({"archived":true})"},
       "",
       true,
       "PATCH",
       R"({"archived":true})"},
      {{"api", "PUT", "/v1/x", "--body", "{}"}, "", true, "PUT", "{}"},
      {{"api", "PATCH", "/v1/x"}, "", true, "PATCH", ""},
      {{"api", "POST", "/v1/search"},
       R"({"query": "test", "page_size": 2})",
       false,
       "POST",
       R"({"page_size":2,"query":"test"})"},
      {{"api", "GET", "/v1/x"}, R"({"query":"ignored"})", false, "GET", ""},
      {{"api", "DELETE", "/v1/x", "--body", R"({"a":1})"}, "", true, "DELETE", R"({"a":1})"},
      {{"api", "POST", "/v1/x", "--body", "null"}, "", true, "POST", ""},
      {{"api", "POST", "/v1/x", "--body", R"({"from":"flag"})"},
       R"({"from":"stdin"})",
       false,
       "POST",
       R"({"from":"flag"})"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    // The path is read from args[2], so a new row must keep method and path straight after "api"
    // and spell the path in full, /v1/ included.
    fake.On(c.method, c.args[2], 200, "{}");  // any other method is an unexpected request
    CliOptions opts;
    opts.stdin_text = c.stdin_text;
    opts.stdin_is_char_device = c.stdin_is_device;
    auto r = RunCli(fake, c.args, opts);
    ASSERT_EQ(r.status, 0) << c.args[1] << " " << r.err;
    auto reqs = fake.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, c.method) << c.args[1];
    EXPECT_EQ(reqs[0].body, c.body) << c.args[1];
    // The content type goes with the body: a request without one has to leave the header out.
    EXPECT_EQ(reqs[0].Header("content-type"), c.body.empty() ? "" : "application/json");
  }
}

TEST(ApiCommand, InvalidBodySendsNothing) {
  FakeNotion fake;
  auto r = RunCli(fake, {"api", "POST", "/v1/search", "--body", "{nope"});
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 is a prefix test, which leaves the parser's own wording after it free.
  EXPECT_EQ(r.err.rfind("Error: invalid JSON body: ", 0), 0u) << r.err;
  EXPECT_TRUE(fake.Requests().empty());
}

TEST(ApiCommand, NonJsonAndEmptyRepliesPrintAsReceived) {
  FakeNotion fake;
  fake.On("GET", "/v1/empty", 200, "");
  fake.On("GET", "/v1/text", 200, "plain words");
  // An empty reply still prints its closing newline, and text that is not JSON passes through
  // without an error.
  EXPECT_EQ(RunCli(fake, {"api", "GET", "/v1/empty"}).out, "\n");
  EXPECT_EQ(RunCli(fake, {"api", "GET", "/v1/text"}).out, "plain words\n");
}

TEST(ApiCommand, ErrorsAndTokenFirst) {
  FakeNotion fake;
  fake.On("GET", "/v1/pages/x", 404,
          R"({"code":"object_not_found","message":"Could not find page."})");
  auto r = RunCli(fake, {"api", "GET", "/v1/pages/x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "Error: object_not_found: Could not find page.\n  → Check the ID is correct and the page/database is shared with your integration\n");

  CliOptions no_token;
  no_token.env["NOTION_TOKEN"] = "<unset>";
  // Both the token and the body are bad here; getting the token error shows that it is checked
  // before the body is parsed.
  auto n = RunCli(fake, {"api", "GET", "/v1/pages/x", "--body", "{bad"}, no_token);
  EXPECT_EQ(n.err, "Error: not authenticated. Run 'quillet auth login' or set NOTION_TOKEN\n");
  // Still the one request from the first run, as both runs share this fake.
  EXPECT_EQ(fake.Requests().size(), 1u);
}

// Standard output holds the reply alone, so it can be piped into a JSON reader.
TEST(ApiCommand, DebugTraceGoesToStderr) {
  FakeNotion fake;
  fake.On("GET", "/v1/users/me", 200, R"({"a":1})");
  auto r = RunCli(fake, {"api", "GET", "/v1/users/me", "--debug"});
  EXPECT_EQ(r.out, "{\n  \"a\": 1\n}\n");
  EXPECT_TRUE(r.err.starts_with("→ GET " + fake.BaseUrl() + "/v1/users/me\n")) << r.err;
  // 7 bytes is the length of {"a":1} as received, not of the indented form printed above.
  EXPECT_NE(r.err.find("\n← 200 OK (7 bytes, "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("secret_test_token"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quillet
