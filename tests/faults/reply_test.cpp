// Replies that are not what the program expects: cut-off JSON, HTML error pages, huge bodies,
// bad bytes inside strings, a cursor loop that never ends.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "client/client.h"
#include "client/paginate.h"
#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

// Context for tests that call client::Client directly instead of going through RunCli. ctx points
// at this object's own out and err, so the fixture has to stay in place for as long as ctx is in
// use.
struct ClientFixture {
  std::ostringstream out, err;
  Context ctx;
  explicit ClientFixture(const FakeNotion& fake) {
    ctx.out = &out;
    ctx.err = &err;
    ctx.api_base_url = fake.BaseUrl();
    ctx.request_timeout = std::chrono::milliseconds(10000);
  }
};

constexpr const char* kHtml502 =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
    "<center><h1>502 Bad Gateway</h1></center>\r\n</body>\r\n</html>\r\n";

// None of these bodies yields a usable code and message, so the error is built from the status
// alone: 503 with an empty body becomes "API error: 503 Service Unavailable". The 400 body is
// valid JSON, but its code is an array and its message an object, so parsing alone is not enough
// to accept a service error.
TEST(ReplyFaults, ErrorStatusWithoutServiceErrorBody) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  } cases[] = {
      {502, kHtml502, "API error: 502 Bad Gateway"},
      {500, R"({"object":"error","code":"internal_server_error","mess)",
       "API error: 500 Internal Server Error"},
      {400, R"({"code":["x"],"message":{"a":1}})", "API error: 400 Bad Request"},
      {503, "", "API error: 503 Service Unavailable"},
      {404, "null", "API error: 404 Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeNotion fake;
    auto scripted = fake.On("GET", "/v1/users/me", c.status, c.body);
    if (c.status >= 500) scripted.Repeatedly();  // a read is sent again after a server error
    auto r = RunCli(fake, {"api", "GET", "/v1/users/me"});
    ExpectOneErrorLine(r, c.error);
    // ExpectOneErrorLine compares only a prefix. The exact match also shows that no part of the
    // body, such as the HTML page, follows the status text.
    EXPECT_EQ(r.err, "Error: " + c.error + "\n");
  }
}

TEST(ReplyFaults, TruncatedJsonSuccessReply) {
  FakeNotion fake;
  std::string cut = Fixture("user_me.json");
  // Half of the object lacks its closing brace, so it cannot parse, whatever the fixture holds.
  cut.resize(cut.size() / 2);
  // Repeated because both the command run and the later GetMe ask for this path.
  fake.On("GET", "/v1/users/me", 200, cut).Repeatedly();
  // `api` prints a reply it cannot decode exactly as received.
  auto r = RunCli(fake, {"api", "GET", "/v1/users/me"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, cut + "\n");
  // Typed calls refuse it with one line naming the fault.
  ClientFixture f(fake);
  client::Client c(f.ctx, "t");
  auto me = c.GetMe();
  ASSERT_FALSE(me);
  // rfind from position 0 can match only at the start, so this is a prefix test; what follows the
  // prefix is left open.
  EXPECT_EQ(me.error().message().rfind("invalid JSON reply: ", 0), 0u) << me.error().message();
  EXPECT_EQ(me.error().message().find('\n'), std::string::npos);
}

// Both replies decode as JSON, so the refusal comes from the check of the top-level kind, and the
// message names the kind found.
TEST(ReplyFaults, SuccessReplyOfTheWrongKind) {
  FakeNotion fake;
  fake.On("GET", "/v1/users/me", 200, R"(["not","an","object"])");
  fake.On("GET", "/v1/pages/p1", 200, "42");
  ClientFixture f(fake);
  client::Client c(f.ctx, "t");
  auto me = c.GetMe();
  ASSERT_FALSE(me);
  EXPECT_EQ(me.error().message(), "JSON reply is an array, not an object");
  auto page = c.GetPage("p1");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().message(), "JSON reply is a number, not an object");
}

// Each bad byte turns into its own U+FFFD: 0xff 0xfe gives two, and so does the cut-off sequence
// 0xe2 0x82. Escaped controls come back out as escapes, DEL included, and members are printed in
// name order, which is why "name" moves from first to last.
TEST(ReplyFaults, InvalidUtf8AndControlCharactersInStrings) {
  FakeNotion fake;
  // Escaped controls are valid JSON; raw 0xff/0xfe bytes are not UTF-8.
  std::string body =
      "{\"name\":\"ok\xff\xfe!\",\"ctl\":\"a\\u0001b\\u001f\\u007f\",\"cut\":\"\xe2\x82\"}";
  fake.On("GET", "/v1/users/me", 200, body);
  auto r = RunCli(fake, {"api", "GET", "/v1/users/me"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"ctl\": \"a\\u0001b\\u001f\\u007f\",\n"
            "  \"cut\": \"\\ufffd\\ufffd\",\n"
            "  \"name\": \"ok\\ufffd\\ufffd!\"\n"
            "}\n");
  // A raw control byte inside a string is not JSON: printed as received.
  fake.Clear();
  fake.On("GET", "/v1/users/me", 200, "{\"name\":\"a\x01\tb\"}");
  r = RunCli(fake, {"api", "GET", "/v1/users/me"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"name\":\"a\x01\tb\"}\n");
}

// A double ends near 1.8e308, so 1e400 and -2E+999 both overflow, and the second must keep its
// capital E and plus sign. The string "1e400" must stay quoted, and 1e-400 underflows to a plain 0
// rather than keeping its digits.
TEST(ReplyFaults, NumberBeyondTheDoubleRange) {
  // Read as an infinity, which has no JSON form of its own: written with the reply's digits.
  FakeNotion fake;
  fake.On("GET", "/v1/users/me", 200,
          R"({"object":"user","n":1e400,"list":[-2E+999,"1e400",1.5,{"m":1e-400}],"a":1})")
      .Repeatedly();
  // The empty format stands for the `api` command and "json" for `user me -f json`. Both must
  // print the same text, so the digits survive on either path.
  for (const char* format : {"", "json"}) {
    std::vector<std::string> args = {"api", "GET", "/v1/users/me"};
    if (*format != '\0') args = {"user", "me", "-f", format};
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\n  \"a\": 1,\n  \"list\": [\n    -2E+999,\n    \"1e400\",\n    1.5,\n    {\n"
              "      \"m\": 0\n    }\n  ],\n  \"n\": 1e400,\n  \"object\": \"user\"\n}\n")
        << args[0];
  }
}

TEST(ReplyFaults, FiftyMegabyteReply) {
  // 50 MB of results: read whole, decoded, printed; nothing cut or lost.
  std::string body = R"({"object":"list","results":[)";
  std::string item = R"({"object":"block","id":"b","type":"paragraph","text":")" +
                     std::string(1000, 'x') + R"("})";
  // An item is 1056 bytes, so 52428800 / 1056 gives 49648 items. The division drops less than one
  // item, which is the margin the size assertion below allows.
  const size_t count = 50u * 1024 * 1024 / item.size();
  body.reserve(count * (item.size() + 1) + 64);
  for (size_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += item;
  }
  body += R"(],"has_more":false,"next_cursor":null})";
  ASSERT_GT(body.size(), 50u * 1024 * 1024 - item.size());
  FakeNotion fake;
  fake.On("GET", "/v1/blocks/b/children", 200, body).Repeatedly();
  auto r = RunCli(fake, {"api", "GET", "/v1/blocks/b/children"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto printed = boost::json::parse(r.out);
  // Items are counted after parsing because the printed text is laid out afresh and cannot be
  // compared with the body byte for byte.
  EXPECT_EQ(printed.at("results").as_array().size(), count);
  EXPECT_EQ(r.out.back(), '\n');

  ClientFixture f(fake);
  client::Client c(f.ctx, "t");
  // The page size of 100 is only a request to the service: a reply holding 49648 results is
  // returned whole, not trimmed to 100.
  auto list = c.GetBlockChildren("b", 100, "");
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_EQ(list->at("results").as_array().size(), count);
}

// The loop must end with an error whenever has_more is true but no new cursor comes with it. In
// the first three cases page 1 already lacks a usable cursor, so one request is made. In the last,
// "c1" is new after page 1 and is followed, and only page 2, which names "c1" again, ends the
// loop.
TEST(ReplyFaults, CursorLoopFailsWithoutANewCursor) {
  struct Case {
    const char* what;
    std::string tail;  // has_more and next_cursor members of every reply
    int pages;         // requested before the loop ends
  } cases[] = {
      {"has_more without cursor", R"("has_more":true,"next_cursor":null)", 1},
      {"has_more with an empty cursor", R"("has_more":true,"next_cursor":"")", 1},
      {"has_more with a cursor of the wrong kind", R"("has_more":true,"next_cursor":7)", 1},
      {"the same cursor again and again", R"("has_more":true,"next_cursor":"c1")", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeNotion fake;
    // Exactly as many replies are scripted as the loop should request.
    for (int i = 0; i < c.pages; ++i)
      fake.On("GET", "/v1/users", 200,
              R"({"object":"list","results":[{"id":"u"}],)" + c.tail + "}");
    ClientFixture f(fake);
    client::Client client(f.ctx, "t");
    int pages = 0;
    auto done = client::RunCursorLoop(
        "", true, [&](const std::string& cursor) { return client.GetUsers(100, cursor); },
        [&](boost::json::object&) -> Result<void> {
          // A backstop: if the repeat went unnoticed, the run would end with a different message
          // instead of going on.
          if (++pages > 10) return Fail("loop did not stop");
          return {};
        });
    ASSERT_FALSE(done);
    // A missing, empty or wrongly typed cursor is reported with the same message as a repeated
    // one.
    EXPECT_EQ(done.error().message(), "the service repeated a cursor");
    // The page carrying the bad cursor still reaches the callback before the loop fails, so the
    // pages handled equal the requests sent.
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(fake.Requests().size(), static_cast<std::size_t>(c.pages));
  }
}

}  // namespace
}  // namespace quillet::testing
