// Transport faults: nothing listening, a server that closes early or lies about the length,
// a reply slower than the time-out. Each ends as one "Error: request failed: ..." line.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "client/client.h"
#include "faults/raw_server.h"
#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

TEST(TransportFaults, ConnectionRefused) {
  std::string base = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  auto r = RunAt(base, {"api", "GET", "/v1/users/me"});
  ExpectOneErrorLine(r, "request failed: GET \"" + base + "/v1/users/me\": ");
}

TEST(TransportFaults, BrokenRepliesFailTheRequest) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"closed before any byte", ""},
      {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Le"},
      {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"object\":\"us"},
      {"chunked body cut off", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n{\"obj"},
      {"not HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawServer server(c.bytes);
    auto r = RunAt(server.BaseUrl(), {"api", "GET", "/v1/users/me"});
    ExpectOneErrorLine(r, "request failed: GET \"" + server.BaseUrl() + "/v1/users/me\": ");
  }
}

TEST(TransportFaults, SlowReplyHitsTheTimeOut) {
  FakeNotion fake;
  Reply slow;
  slow.body = R"({"object":"user"})";
  slow.delay_ms = 1500;
  fake.On("GET", "/v1/users/me", slow);
  auto started = std::chrono::steady_clock::now();
  CliOptions options;
  options.timeout_ms = 200;
  auto r = RunCli(fake, {"api", "GET", "/v1/users/me"}, options);
  ExpectOneErrorLine(r, "request failed: GET \"" + fake.BaseUrl() + "/v1/users/me\": ");
  EXPECT_NE(r.err.find("timed out"), std::string::npos) << r.err;
  // Not a speed check: a client that ignored its time-out would wait for the whole reply.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
}

TEST(TransportFaults, ClientRecoversOnTheNextRequestAfterAFailure) {
  // One handle serves every request of a run: a failed exchange must not poison it.
  FakeNotion fake;
  Reply slow;
  slow.body = "{}";
  slow.delay_ms = 800;
  fake.On("GET", "/v1/users/me", slow);
  fake.On("GET", "/v1/users/me", 200, R"({"object":"user","id":"u1"})");
  std::ostringstream out, err;
  Context ctx;
  ctx.out = &out;
  ctx.err = &err;
  ctx.api_base_url = fake.BaseUrl();
  ctx.request_timeout = std::chrono::milliseconds(150);
  client::Client c(ctx, "t");
  EXPECT_FALSE(c.Get("/v1/users/me"));
  ctx.request_timeout = std::chrono::milliseconds(5000);
  auto me = c.GetMe();
  ASSERT_TRUE(me) << me.error().message();
  EXPECT_EQ(me->at("id").as_string(), "u1");
}

}  // namespace
}  // namespace quillet::testing
