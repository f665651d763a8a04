// The request operation: headers, trace lines, error texts with hints.
#include <gtest/gtest.h>

#include <zlib.h>
#include <boost/json.hpp>
#include <sstream>

#include "client/client.h"
#include "client/status_text.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"

namespace quillet::client {
namespace {

using testing::FakeNotion;
using testing::Reply;

// A context wired to string streams, a fake clock and the fake service's address. ctx points at
// the members beside it, so it must not be used after the fixture is gone.
struct Fixture {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx;
  testing::FakeClock clock;
  explicit Fixture(const FakeNotion& fake) {
    ctx.clock = &clock;
    ctx.out = &out;
    ctx.err = &err;
    ctx.in = &in;
    ctx.api_base_url = fake.BaseUrl();
    ctx.request_timeout = std::chrono::milliseconds(5000);
  }
};

// Checks the request as the fake service received it, not as the client built it, so header names
// and body text are those that went over the wire.
TEST(ClientDo, SendsTheThreeHeadersAndCompactSortedBody) {
  FakeNotion fake;
  fake.On("POST", "/v1/search", 200, R"({"ok":true})");
  Fixture f(fake);
  Client client(f.ctx, "secret_abc");
  // Keys are out of order at both levels, so a body sent in insertion order would not match the
  // text expected below.
  boost::json::value body = {
      {"query", "<a&b>"}, {"page_size", 5}, {"filter", {{"z", 1}, {"a", 2}}}};
  auto reply = client.Post("/v1/search", body);
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(*reply, R"({"ok":true})");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("authorization"), "Bearer secret_abc");
  EXPECT_EQ(reqs[0].Header("notion-version"), "2022-06-28");
  EXPECT_EQ(reqs[0].Header("content-type"), "application/json");
  EXPECT_EQ(reqs[0].body,
            R"({"filter":{"a":2,"z":1},"page_size":5,"query":"\u003ca\u0026b\u003e"})");
  EXPECT_EQ(f.out.str(), "");  // no trace without debug
}

TEST(ClientDo, NoContentTypeWithoutBody) {
  FakeNotion fake;
  fake.On("GET", "/v1/users/me", 200, "{}");
  fake.On("DELETE", "/v1/blocks/x", 200, "{}");
  Fixture f(fake);
  Client client(f.ctx, "t");
  ASSERT_TRUE(client.Get("/v1/users/me"));
  ASSERT_TRUE(client.Delete("/v1/blocks/x"));
  for (const auto& r : fake.Requests()) EXPECT_EQ(r.Header("content-type"), "") << r.method;
  // Requests are listed in the order they came, so index 1 is the second call.
  EXPECT_EQ(fake.Requests()[1].method, "DELETE");
}

// The trace is on stderr: method and URL, the headers as sent (the token masked), the body,
// one status line with size and time, the reply's headers and its body cut at 4 KB.
TEST(ClientDo, DebugTraceOnStderrNeverShowsTheToken) {
  // The token given to the client is the same text the reply echoes, so one search of the trace
  // covers both the request header and the reply body.
  FakeNotion fake;
  // A reply that echoes the token and runs past 4 KB.
  std::string long_body =
      R"({"echo":"secret_never_shown","pad":")" + std::string(5000, 'x') + "\"}";
  Reply reply;
  reply.body = long_body;
  reply.headers.emplace("X-Request-Id", "req-7");
  fake.On("POST", "/v1/search", reply);
  Fixture f(fake);
  Client client(f.ctx, "secret_never_shown");
  client.SetDebug(true);
  ASSERT_TRUE(client.Post("/v1/search", boost::json::value{{"query", "x"}}));
  const std::string err = f.err.str();
  EXPECT_EQ(f.out.str(), "");
  EXPECT_EQ(err.find("secret_never_shown"), std::string::npos) << err;
  // The expected start stops just before the time, which differs from run to run. The size is that
  // of the whole reply, 5038 bytes here, not of the part shown.
  const std::string request = "→ POST " + fake.BaseUrl() +
                              "/v1/search\n"
                              "  Authorization: Bearer ***\n"
                              "  Notion-Version: 2022-06-28\n"
                              "  Content-Type: application/json\n"
                              "\n"
                              "  {\"query\":\"x\"}\n"
                              "← 200 OK (" +
                              std::to_string(long_body.size()) + " bytes, ";
  EXPECT_EQ(err.substr(0, request.size()), request) << err.substr(0, 400);
  // The status text already begins with its code, so printing the code separately would give "200
  // 200 OK".
  EXPECT_EQ(err.find("200 200"), std::string::npos);
  EXPECT_NE(err.find(" ms)\n"), std::string::npos);
  EXPECT_NE(err.find("\n  X-Request-Id: req-7\n"), std::string::npos);
  EXPECT_NE(err.find("\n  {\"echo\":\"***\",\"pad\":\"xxx"), std::string::npos);
  // The cut falls inside the padding, so the last byte shown is an x, and the closing line reads
  // "4096 of 5038 bytes shown".
  EXPECT_TRUE(
      err.ends_with("x\n  … (4096 of " + std::to_string(long_body.size()) + " bytes shown)\n"))
      << err.substr(err.size() - 100);
  // The 600 bytes leave room for the header lines and the closing line. The limit of 4696 is still
  // below the 5038 bytes of the reply, so a trace holding the whole body would fail.
  EXPECT_LT(err.size(), 4096u + 600);
}

// The message is "code: message", followed by a hint line when one fits. Status and code alone do
// not settle the hint: the wording of the message does too, as the 404 and 400 cases show.
TEST(ClientDo, ErrorTextsAndHints) {
  struct Case {
    int status;
    std::string body;
    std::string want;
  };
  // Four 404 replies share one code, yet the user, database and block messages each get their own
  // hint. Among the 400 replies, an unknown property and a general body failure differ, and plain
  // "bad" gets no hint. Where the body is not a JSON object or its message is empty, the text
  // falls back to "API error:" and the status; 599 has no known reason phrase, so it reads "status
  // code 599".
  const std::vector<Case> cases = {
      {404,
       R"({"object":"error","status":404,"code":"object_not_found","message":"Could not find page."})",
       "object_not_found: Could not find page.\n  → Check the ID is correct and the page/database is shared with your integration"},
      {404, R"({"code":"object_not_found","message":"Could not find user with ID: u."})",
       "object_not_found: Could not find user with ID: u.\n  → Check the user ID is correct: 'quillet user list' shows the users your integration can see"},
      {404, R"({"code":"object_not_found","message":"Could not find database with ID: d."})",
       "object_not_found: Could not find database with ID: d.\n  → Check the ID is correct and the database is shared with your integration"},
      {404, R"({"code":"object_not_found","message":"Could not find block with ID: b."})",
       "object_not_found: Could not find block with ID: b.\n  → Check the ID is correct and the block's page is shared with your integration"},
      {401, R"({"code":"unauthorized","message":"API token is invalid."})",
       "unauthorized: API token is invalid.\n  → Run 'quillet auth login' to authenticate, or check your token"},
      {400,
       R"({"code":"validation_error","message":"body failed validation: Name is not a property that exists."})",
       "validation_error: body failed validation: Name is not a property that exists.\n  → Check property names with 'quillet db view <id>' or 'quillet page props <id>'"},
      {400, R"({"code":"validation_error","message":"body failed validation: x"})",
       "validation_error: body failed validation: x\n  → Check your input format. Use --debug for request details"},
      {400, R"({"code":"validation_error","message":"bad"})", "validation_error: bad"},
      {409, R"({"code":"conflict_error","message":"Conflict."})",
       "conflict_error: Conflict.\n  → The resource was modified by another process. Retry the operation"},
      {403, R"({"code":"restricted_resource","message":"No."})",
       "restricted_resource: No.\n  → Your integration doesn't have access. Share the page/database with your integration in Notion"},
      {500, R"({"code":"internal_server_error","message":"Oops"})",
       "internal_server_error: Oops\n  → Notion's servers are having issues. Try again in a few minutes"},
      {503, R"({"code":"service_unavailable","message":"Down"})",
       "service_unavailable: Down\n  → Notion's servers are having issues. Try again in a few minutes"},
      {429, R"({"code":"rate_limited","message":"Slow down"})",
       "rate_limited: Slow down\n  → Too many requests. Wait a moment and try again"},
      {418, R"({"code":"teapot","message":"short and stout"})", "teapot: short and stout"},
      {502, "<html><body>Bad Gateway</body></html>", "API error: 502 Bad Gateway"},
      {400, R"({"code":"validation_error","message":""})", "API error: 400 Bad Request"},
      {400, R"(["not","an","object"])", "API error: 400 Bad Request"},
      {599, "", "API error: 599 status code 599"},
  };
  FakeNotion fake;
  Fixture f(fake);
  Client client(f.ctx, "t");
  for (const auto& c : cases) {
    // One fake and one client serve the whole table. The previous reply was set to repeat for this
    // same path, so it has to be dropped before the next is scripted.
    fake.Clear();
    fake.On("GET", "/v1/x", c.status, c.body).Repeatedly();  // 429 and 5xx are sent again
    auto reply = client.Get("/v1/x");
    ASSERT_FALSE(reply) << c.body;
    EXPECT_EQ(reply.error().message(), c.want) << c.status << " " << c.body;
  }
}

// Not followed (the token would go along), and not a success either: nothing was done.
TEST(ClientDo, RedirectIsAnErrorNamingStatusAndLocation) {
  for (int status : {301, 302, 303, 307, 308}) {
    // A new fake for each status keeps the request count at the end to this status alone.
    FakeNotion fake;
    fake.On("GET", "/v1/x", Reply{status, "moved", {{"Location", "https://elsewhere.example/x"}}})
        .Repeatedly();
    Fixture f(fake);
    Client client(f.ctx, "t");
    auto reply = client.Get("/v1/x");
    ASSERT_FALSE(reply) << status;
    EXPECT_EQ(reply.error().message(), "the service answered " + StatusText(status) +
                                           " redirecting to https://elsewhere.example/x; "
                                           "redirects are not followed");
    // The operation that parses its reply must refuse a redirect as well, not just the one that
    // returns the text.
    auto parsed = client.DoObject("GET", "/v1/x", nullptr);
    EXPECT_FALSE(parsed) << status;
    // One request from Get and one from DoObject: a redirect is not sent again the way 429 and 5xx
    // replies are.
    EXPECT_EQ(fake.Requests().size(), 2u);
  }
}

// `size` zero bytes, gzip-compressed: about a thousandth of their size.
std::string GzipOfZeros(std::size_t size) {
  // Zeroing the struct leaves the allocator fields null, which makes zlib use its default
  // allocator.
  z_stream z{};
  // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer instead of its
  // own. EXPECT is used because ASSERT cannot return from a function that has a result.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  // One block of 1 MiB is fed again and again, so the input never needs size bytes of memory.
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char chunk[1 << 16];
  // For 8 MiB this makes eight rounds of 1 MiB. The size must be above zero: with 0 no round runs,
  // and the result is an empty string rather than a gzip stream.
  for (std::size_t fed = 0; fed < size;) {
    const std::size_t n = std::min(zeros.size(), size - fed);
    fed += n;
    // next_in is not const in zlib's default interface, but deflate only reads from it, so the
    // cast does not lead to a write.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(n);
    // A completely filled chunk may mean that more output is waiting, so deflate is called again
    // until it leaves some room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk);
      z.avail_out = sizeof chunk;
      // fed already counts this block, so the comparison holds on the last one, and Z_FINISH then
      // writes out what is pending and the trailer.
      deflate(&z, fed == size ? Z_FINISH : Z_NO_FLUSH);
      out.append(chunk, sizeof chunk - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// A small compressed reply that inflates far beyond any real one is cut off with a clear
// error, whether it is a success (parsed as it arrives, or kept) or an error reply.
TEST(ClientDo, ReplyInflatingPastTheCapFails) {
  // Inflates to 8 MiB, four times the cap set below, while the compressed bytes sent are far fewer
  // than the cap. Only a count of inflated bytes can trip it.
  const std::string bomb = GzipOfZeros(std::size_t{8} << 20);
  for (int status : {200, 500}) {
    FakeNotion fake;
    // Repeats because two calls are made, and because a 500 may be sent again within each.
    fake.On("GET", "/v1/x", Reply{status, bomb, {{"Content-Encoding", "gzip"}}}).Repeatedly();
    Fixture f(fake);
    f.ctx.max_reply_bytes = std::size_t{2} << 20;
    Client client(f.ctx, "t");
    auto kept = client.Get("/v1/x");
    ASSERT_FALSE(kept) << status;
    // The error names the cap in MiB, so 2 here follows from the max_reply_bytes set above.
    EXPECT_NE(kept.error().message().find("the reply is larger than 2 MiB"), std::string::npos)
        << kept.error().message();
    auto parsed = client.DoObject("GET", "/v1/x", nullptr);
    ASSERT_FALSE(parsed) << status;
    EXPECT_NE(parsed.error().message().find("the reply is larger than 2 MiB"), std::string::npos)
        << parsed.error().message();
  }
}

// An error reply of megabytes (a proxy's page) is read to its end, not kept whole, and reads
// as the status it came with.
TEST(ClientDo, HugeErrorBodyIsNotKept) {
  FakeNotion fake;
  // Just over 3 MiB of HTML, under the context's default cap on replies.
  fake.On("GET", "/v1/x", 403, "<html>" + std::string(3u << 20, 'x') + "</html>");
  Fixture f(fake);
  Client client(f.ctx, "t");
  auto reply = client.Get("/v1/x");
  ASSERT_FALSE(reply);
  // The page has no code or message to quote, so only the status is left to report.
  EXPECT_EQ(reply.error().message(), "API error: 403 Forbidden");
}

TEST(ClientDo, TransportFailuresAndTimeOut) {
  std::ostringstream out;
  std::istringstream in;
  Context ctx;
  ctx.out = &out;
  ctx.err = &out;
  ctx.in = &in;
  // Nothing is expected to listen on this port, so the connection itself fails and no HTTP status
  // exists.
  ctx.api_base_url = "http://127.0.0.1:9";
  Client refused(ctx, "t");
  // The check below compares only the start of the message, up to the colon after the quoted URL.
  // What follows is the transport's own wording, which can vary by platform.
  auto r = refused.Get("/v1/users/me");
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error().message().rfind("request failed: GET \"http://127.0.0.1:9/v1/users/me\": ", 0), 0u)
      << r.error().message();

  FakeNotion fake;
  // The reply is held for 1500 ms against a timeout of 300 ms, so the client gives up well before
  // it comes.
  fake.On("GET", "/v1/slow", Reply{200, "{}", {}, 1500});
  ctx.api_base_url = fake.BaseUrl();
  ctx.request_timeout = std::chrono::milliseconds(300);
  Client slow(ctx, "t");
  auto s = slow.Get("/v1/slow");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message().rfind("request failed: ", 0), 0u);
  // Leaves out the first letter to match both "Timed out" and "timed out".
  EXPECT_NE(s.error().message().find("imed out"), std::string::npos) << s.error().message();
}

// Ten requests, alternating between GET and POST, must reuse the connection the first one opened,
// so neither a change of method nor a body may force a new one.
TEST(ClientDo, AllRequestsOfOneClientShareOneConnection) {
  FakeNotion fake;
  fake.On("GET", "/v1/users/me", 200, "{}").Repeatedly();
  fake.On("POST", "/v1/search", 200, "{}").Repeatedly();
  Fixture f(fake);
  Client client(f.ctx, "t");
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(client.Get("/v1/users/me"));
    ASSERT_TRUE(client.Post("/v1/search", boost::json::object{}));
  }
  EXPECT_EQ(fake.Connections(), 1);
}

// A JSON null counts as an object without members. An array, a text cut off in the middle and an
// empty text are errors, so callers never get a partly read object.
TEST(DecodeObject, NullIsEmptyAndOtherKindsFail) {
  auto null_reply = DecodeObject("null");
  ASSERT_TRUE(null_reply);
  EXPECT_TRUE(null_reply->empty());
  EXPECT_FALSE(DecodeObject("[1,2]"));
  EXPECT_FALSE(DecodeObject("{\"a\":"));
  EXPECT_FALSE(DecodeObject(""));
  ASSERT_TRUE(DecodeObject(R"({"a":1})"));
}

}  // namespace
}  // namespace quillet::client

namespace quillet::client {
namespace {

TEST(ClientDo, TokenWithControlCharactersSendsNothing) {
  testing::FakeNotion fake;  // nothing scripted: any request fails the test
  std::ostringstream out;
  std::istringstream in;
  Context ctx;
  ctx.out = &out;
  ctx.err = &out;
  ctx.in = &in;
  ctx.api_base_url = fake.BaseUrl();
  // The line break would end the Authorization header and turn the rest of the token into a header
  // of its own.
  Client client(ctx, "secret\r\nX-Injected: 1");
  auto reply = client.Get("/v1/users/me");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message(), "create request: the token contains control characters");
  // Checking the message alone would not prove that the refusal came before anything was sent.
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::client
