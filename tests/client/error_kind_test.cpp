// The kind and facts of the errors the client builds, which decide how a failed run ends.
#include <gtest/gtest.h>

#include <sstream>

#include "client/client.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"

namespace quillet::client {
namespace {

using testing::FakeNotion;
using testing::Reply;

Context ContextFor(std::string base_url, std::ostream& out) {
  Context ctx;
  ctx.out = &out;
  ctx.err = &out;
  ctx.api_base_url = std::move(base_url);
  ctx.request_timeout = std::chrono::milliseconds(5000);
  static const testing::FakeClock clock;  // retries wait on it, not in real time
  ctx.clock = &clock;
  return ctx;
}

TEST(ClientErrorKind, ServiceErrorsCarryStatusCodeAndRequestId) {
  struct Case {
    int status;
    std::string body;
    ErrorKind kind;
    std::string code, request_id;
  };
  for (const Case& c : std::vector<Case>{
           {404,
            R"({"object":"error","status":404,"code":"object_not_found",)"
            R"("message":"Could not find page.","request_id":"req-404"})",
            ErrorKind::kService, "object_not_found", "req-404"},
           {400, R"({"code":"validation_error","message":"bad"})", ErrorKind::kService,
            "validation_error", ""},
           {502, "<html>gateway</html>", ErrorKind::kService, "", ""},
           // Without Retry-After a 429 is retried after a back-off, and the last one is the answer.
           {429, R"({"code":"rate_limited","message":"Slow down","request_id":"r9"})",
            ErrorKind::kRateLimited, "rate_limited", "r9"},
       }) {
    FakeNotion fake;
    fake.On("GET", "/v1/pages/x", c.status, c.body).Repeatedly();  // 429 and 5xx are sent again
    std::ostringstream out;
    Context ctx = ContextFor(fake.BaseUrl(), out);
    Client client(ctx, "t");
    auto reply = client.Get("/v1/pages/x");
    ASSERT_FALSE(reply) << c.status;
    EXPECT_EQ(reply.error().kind(), c.kind) << c.status;
    EXPECT_EQ(reply.error().service().status, c.status);
    EXPECT_EQ(reply.error().service().code, c.code) << c.status;
    EXPECT_EQ(reply.error().service().request_id, c.request_id) << c.status;
  }
}

TEST(ClientErrorKind, RateLimitedAfterTheRetries) {
  FakeNotion fake;
  const Reply limited{
      429, R"({"code":"rate_limited","message":"Slow down"})", {{"Retry-After", "0"}}};
  for (int i = 0; i < 5; ++i) fake.On("GET", "/v1/users/me", limited);
  std::ostringstream out;
  Context ctx = ContextFor(fake.BaseUrl(), out);
  Client client(ctx, "t");
  auto reply = client.Get("/v1/users/me");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind(), ErrorKind::kRateLimited);
  EXPECT_EQ(reply.error().service().status, 429);
  EXPECT_EQ(fake.Requests().size(), 5u) << "five tries of one request";
}

TEST(ClientErrorKind, NoListenerIsANetworkError) {
  std::ostringstream out;
  Context ctx = ContextFor("http://127.0.0.1:9", out);  // discard port: nothing listens
  Client client(ctx, "t");
  auto reply = client.Get("/v1/users/me");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind(), ErrorKind::kNetwork);
  EXPECT_EQ(reply.error().service().status, 0);
  // Wrapping keeps what the error is.
  EXPECT_EQ(Error::wrap("get user", reply.error()).kind(), ErrorKind::kNetwork);
}

}  // namespace
}  // namespace quillet::client
