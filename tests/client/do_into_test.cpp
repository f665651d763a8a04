// Client::DoInto: a reply received into the caller's buffer, appended the caller's way.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>
#include <string>

#include "client/client.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"

namespace quillet::client {
namespace {

using testing::FakeNotion;

TEST(ClientDoInto, ReplyLandsInTheCallersBufferWithRoomAfterIt) {
  FakeNotion fake;
  const std::string page = R"({"results":[],"has_more":false})";
  fake.On("POST", "/v1/databases/d/query", 200, page);
  fake.On(
      "POST", "/v1/databases/d/query", 404,
      R"({"object":"error","status":404,"code":"object_not_found","message":"Could not find database"})");
  fake.On("GET", "/v1/users/me", 200, R"({"id":"u"})");
  std::ostringstream out, err;
  testing::FakeClock clock;
  Context ctx;
  ctx.clock = &clock;
  ctx.out = &out;
  ctx.err = &err;
  ctx.api_base_url = fake.BaseUrl();
  ctx.request_timeout = std::chrono::milliseconds(5000);
  Client client(ctx, "secret_abc");

  static int pieces = 0;
  Client::ReplyBuffer into;
  into.text = "left from before";
  into.append = [](std::string& text, std::string_view piece) {
    ++pieces;
    text.append(piece);
  };
  const boost::json::value body = boost::json::object{{"page_size", 100}};
  ASSERT_TRUE(client.DoInto("POST", "/v1/databases/d/query", &body, into));
  EXPECT_EQ(into.text, page);
  EXPECT_GT(pieces, 0);

  // An error reply fails as any request does, with the service's message.
  auto failed = client.DoInto("POST", "/v1/databases/d/query", &body, into);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message().find("Could not find database"), std::string::npos);
  // The client's own requests keep their own buffer afterwards.
  auto me = client.Get("/v1/users/me");
  ASSERT_TRUE(me);
  EXPECT_EQ(*me, R"({"id":"u"})");
}

}  // namespace
}  // namespace quillet::client
