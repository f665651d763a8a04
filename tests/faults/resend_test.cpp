// A write is sent once: a connection reset after the request went out (the service may have
// carried it out) is an ambiguous write the caller hears of, never a silent second send.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "client/client.h"
#include "content/append_children.h"
#include "faults/reset_server.h"
#include "support/fake_notion.h"
#include "support/stream_context.h"

namespace quillet::testing {
namespace {

TEST(Resend, AWriteResetOnAReusedConnectionIsSentOnceAndAmbiguous) {
  const boost::json::value body = {{"children", boost::json::array{}}};
  for (const char* method : {"POST", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    ResetServer server(method);
    ServiceContext sc(server.BaseUrl());
    client::Client c(sc.ctx, "secret_abc");
    // A first exchange leaves a connection to reuse: the one libcurl would retry on.
    ASSERT_TRUE(c.Get("/v1/users/me"));
    const bool has_body = std::string_view(method) != "DELETE";
    auto reply = c.Do(method, "/v1/blocks/b1/children", has_body ? &body : nullptr);
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().ambiguous_write()) << reply.error().message();
    EXPECT_EQ(reply.error().kind(), ErrorKind::kNetwork);
    EXPECT_NE(reply.error().message().find("may have been carried out"), std::string::npos)
        << reply.error().message();
    const std::vector<std::string> expected{"GET /v1/users/me",
                                            std::string(method) + " /v1/blocks/b1/children"};
    EXPECT_EQ(server.Requests(), expected);
    // The client is fine for the next request.
    EXPECT_TRUE(c.Get("/v1/users/me"));
  }
}

TEST(Resend, ReadsAreNotAmbiguous) {
  // A read reset the same way may be sent again (libcurl's fresh connection): it changes
  // nothing, and nothing about it is ambiguous.
  ResetServer server("POST");
  ServiceContext sc(server.BaseUrl());
  client::Client c(sc.ctx, "secret_abc");
  ASSERT_TRUE(c.Get("/v1/users/me"));
  auto reply = c.Post("/v1/search", boost::json::object{});
  ASSERT_FALSE(reply);
  EXPECT_FALSE(reply.error().ambiguous_write()) << reply.error().message();
}

TEST(Resend, AGatewayFailureOfAWriteIsAmbiguous) {
  struct Case {
    const char* method;
    int status;
    bool ambiguous;
  } cases[] = {
      {"PATCH", 502, true},  {"PATCH", 504, true},
      {"PATCH", 500, true},  {"PATCH", 503, false},  // not taken
      {"PATCH", 400, false},
  };
  const boost::json::value body = boost::json::object{};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.status));
    FakeNotion fake;
    fake.On(k.method, "/v1/blocks/b1", k.status, R"({"object":"error","code":"x","message":"m"})");
    ServiceContext sc(fake.BaseUrl());
    client::Client c(sc.ctx, "secret_abc");
    auto reply = c.Patch("/v1/blocks/b1", body);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().ambiguous_write(), k.ambiguous);
    EXPECT_EQ(Error::wrap("update block", reply.error()).ambiguous_write(), k.ambiguous);
  }
}

TEST(Resend, ABatchedAppendKeepsTheSignalWithTheCountWritten) {
  // The second of two batches answered 504: what was written is said, and the write is still
  // known to be ambiguous, so the caller reads back before doing anything more.
  boost::json::array blocks, created;
  for (int i = 0; i < 150; ++i)
    blocks.push_back(boost::json::object{
        {"object", "block"}, {"type", "divider"}, {"divider", boost::json::object{}}});
  for (int i = 0; i < 100; ++i)
    created.push_back(boost::json::object{{"id", "n" + std::to_string(i)}});
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/p1/children", 200,
          boost::json::serialize(boost::json::object{{"object", "list"}, {"results", created}}));
  fake.On("PATCH", "/v1/blocks/p1/children", 504, "<html>gateway timeout</html>");
  ServiceContext sc(fake.BaseUrl());
  client::Client c(sc.ctx, "secret_abc");
  auto appended = content::AppendBlockTree(c, "p1", blocks, nullptr);
  ASSERT_FALSE(appended);
  EXPECT_TRUE(appended.error().ambiguous_write());
  EXPECT_TRUE(appended.error().message().ends_with("(100 of 150 blocks written)"))
      << appended.error().message();
}

}  // namespace
}  // namespace quillet::testing
