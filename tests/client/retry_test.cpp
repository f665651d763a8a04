// Resending refused and failed requests: how long to wait, how often, which requests; and
// the pacing that follows the first 429 of a run. Waits go to a fake clock.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "client/client.h"
#include "client/rate_pacer.h"
#include "client/retry_policy.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"
#include "support/stream_context.h"

namespace quillet::client {
namespace {

using std::chrono::milliseconds;
using testing::FakeClock;
using testing::FakeNotion;
using testing::Reply;

const std::string kLimited =
    R"({"object":"error","status":429,"code":"rate_limited","message":"Slow down"})";
// The service's code and message from kLimited make up the first line, and the client's own hint
// the second; tests compare the whole text, so a change in either half fails them.
const std::string kLimitedError =
    "rate_limited: Slow down\n  → Too many requests. Wait a moment and try again";

// An empty retry_after leaves the header out altogether instead of sending it empty, so the client
// has to fall back on its own backoff.
Reply Limited(std::string retry_after = "") {
  Reply r{429, kLimited, {}};
  if (!retry_after.empty()) r.headers.emplace("Retry-After", retry_after);
  return r;
}

// Reads back the sleeps the fake clock recorded, in order. The cast drops fractions of a
// millisecond, so a pause of 1000 / (10 * 2^0.2) = 87.06 ms is compared as 87.
std::vector<long> SleptMs(const FakeClock& clock) {
  std::vector<long> ms;
  for (auto d : clock.Sleeps())
    ms.push_back(static_cast<long>(std::chrono::duration_cast<milliseconds>(d).count()));
  return ms;
}

TEST(RetryAfter, SecondsFractionsAndDates) {
  FakeClock clock;
  const auto now = clock.WallNow();  // Thu, 01 Jan 2026 00:00:00 GMT
  struct Case {
    std::string value;
    std::optional<long> ms;
  };
  const std::vector<Case> cases = {
      {"1", 1000},
      {"0", 0},
      {"1.5", 1500},
      {" 2 ", 2000},
      {"120", 120000},
      {"0.25", 250},
      {"", std::nullopt},
      {"soon", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"1,5", std::nullopt},
      {"Thu, 01 Jan 2026 00:00:30 GMT", 30000},
      {"Thursday, 01-Jan-26 00:01:00 GMT", 60000},
      {"Wed, 31 Dec 2025 23:00:00 GMT", 0},  // already past
  };
  for (const auto& c : cases) {
    // Dates are turned into a wait from now, so 00:00:30 against a clock at midnight gives 30000
    // ms; one an hour in the past gives 0, not a negative wait.
    auto got = ParseRetryAfter(c.value, now);
    if (!c.ms) {
      EXPECT_FALSE(got) << c.value;
    } else {
      ASSERT_TRUE(got) << c.value;
      EXPECT_EQ(got->count(), *c.ms) << c.value;
    }
  }
}

// A search or query is a POST that only reads, so the method alone does not decide. A query path
// needs an id segment between the collection and query, which /v1/databases/query lacks, and a
// query string after it makes no difference. DELETE counts as a change.
TEST(RetryPolicy, OnlyRequestsThatChangeNothingAreIdempotent) {
  struct Case {
    std::string method, path;
    bool idempotent;
  };
  const std::vector<Case> cases = {
      {"GET", "/v1/pages/x", true},
      {"POST", "/v1/search", true},
      {"POST", "/v1/databases/abc/query", true},
      {"POST", "/v1/databases/abc/query?filter_properties=x", true},
      {"POST", "/v1/data_sources/abc/query", true},
      {"POST", "/v1/pages", false},
      {"POST", "/v1/comments", false},
      {"POST", "/v1/databases/query", false},
      {"PATCH", "/v1/blocks/x/children", false},
      {"DELETE", "/v1/blocks/x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsIdempotent(c.method, c.path), c.idempotent) << c.method << " " << c.path;
}

// Each case plays the failures of one request, in order, into one budget, which carries the number
// of tries and the time waited from step to step. Waits of 60 s and 60 s, cut from 3600 and 61,
// use up the 120 s, so even a Retry-After of 1 is then turned down.
TEST(RetryPolicy, BudgetsPerRequest) {
  const auto now = FakeClock().WallNow();
  struct Step {
    long status;
    std::string retry_after;
    // Equal bounds mean an exact wait: a time the service named gets no jitter, while the client's
    // own backoff may add up to half, as in 1000 to 1500.
    long min_ms, max_ms;  // -1: no retry
  };
  struct Case {
    std::string name;
    bool idempotent;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"429 without a header backs off from 1 s with jitter, five tries in all",
       false,
       {{429, "", 1000, 1500},
        {429, "", 2000, 3000},
        {429, "", 4000, 6000},
        {429, "", 8000, 12000},
        {429, "", -1, -1}}},
      {"429 waits as asked, each wait capped, until 120 s in all",
       false,
       {{429, "3600", 60000, 60000}, {429, "61", 60000, 60000}, {429, "1", -1, -1}}},
      {"429 with a date", true, {{429, "Thu, 01 Jan 2026 00:00:05 GMT", 5000, 5000}}},
      {"5xx on a read: twice",
       true,
       {{503, "", 1000, 1500}, {500, "", 2000, 3000}, {502, "", -1, -1}}},
      {"5xx honours Retry-After", true, {{503, "7", 7000, 7000}}},
      {"5xx on a write: never", false, {{503, "", -1, -1}, {500, "1", -1, -1}}},
      {"other errors: never", true, {{400, "1", -1, -1}, {404, "", -1, -1}, {409, "", -1, -1}}},
  };
  for (const auto& c : cases) {
    for (std::uint32_t seed : {1u, 7u, 12345u}) {
      RetryBudget budget(c.idempotent, milliseconds(120000), seed);
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        auto d = budget.Next(s.status, s.retry_after, now);
        if (s.min_ms < 0) {
          EXPECT_FALSE(d.retry) << c.name << " step " << i;
          continue;
        }
        ASSERT_TRUE(d.retry) << c.name << " step " << i;
        EXPECT_GE(d.wait.count(), s.min_ms) << c.name << " step " << i;
        EXPECT_LE(d.wait.count(), s.max_ms) << c.name << " step " << i;
      }
    }
  }
}

TEST(RetryPolicy, WaitsAsTheTraceSaysThem) {
  EXPECT_EQ(SecondsText(milliseconds(60000)), "60s");
  EXPECT_EQ(SecondsText(milliseconds(1500)), "1.5s");
  EXPECT_EQ(SecondsText(milliseconds(250)), "0.25s");
  EXPECT_EQ(SecondsText(milliseconds(2000)), "2s");
}

struct ClientRun : testing::ServiceContext {
  explicit ClientRun(const FakeNotion& fake) : ServiceContext(fake.BaseUrl()) {}
};

// Four refusals and then a success use exactly the five tries a request has; a fifth refusal would
// end it with an error. Both ways of choosing the wait, by header and by backoff, have to last
// that long.
TEST(ClientRetry, RunsOfRefusalsAreSurvivedWithAndWithoutRetryAfter) {
  for (std::string header : {"1", ""}) {
    FakeNotion fake;
    for (int i = 0; i < 4; ++i) fake.On("GET", "/v1/x", Limited(header));
    fake.On("GET", "/v1/x", 200, R"({"done":1})");
    ClientRun run(fake);
    Client client(run.ctx, "t");
    client.SetDebug(true);
    auto reply = client.Get("/v1/x");
    ASSERT_TRUE(reply) << header << ": " << reply.error().message();
    EXPECT_EQ(*reply, R"({"done":1})");
    EXPECT_EQ(fake.Requests().size(), 5u);
    EXPECT_EQ(client.requests_made(), 5);
    auto slept = SleptMs(run.clock);
    ASSERT_EQ(slept.size(), 4u) << header;
    if (header == "1") {
      // At least what was asked; refusals with nothing let through between them slow the
      // pacing further.
      for (long ms : slept) EXPECT_GE(ms, 1000);
      EXPECT_NE(run.err.str().find("… rate limited, retrying in 1s\n"), std::string::npos);
    } else {
      // The backoff ranges do not overlap (at most 1.5 s, then at least 2 s, at most 3 s, then at
      // least 4 s), so each wait is longer than the last whatever the jitter.
      for (std::size_t i = 1; i < slept.size(); ++i) EXPECT_GT(slept[i], slept[i - 1]);
    }
  }
}

TEST(ClientRetry, ARequestThatNeverGetsThroughEndsWithTheServiceError) {
  FakeNotion fake;
  fake.On("GET", "/v1/x", Limited("2")).Repeatedly();
  ClientRun run(fake);
  Client client(run.ctx, "t");
  client.SetDebug(true);
  auto reply = client.Get("/v1/x");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message(), kLimitedError);
  // Four asked-for waits of 2 s come to 8 s, far below the 120 s limit, so here it is the number
  // of tries that ends the request.
  EXPECT_EQ(fake.Requests().size(), 5u);

  // Waits beyond a minute are cut to one, and the trace says so; 120 s in all ends it.
  fake.Clear();
  // Creating a page is a write, yet it is resent after a 429; a 5xx reply would end it at once.
  fake.On("POST", "/v1/pages", Limited("3600")).Repeatedly();
  auto create = client.Post("/v1/pages", boost::json::object{});
  ASSERT_FALSE(create);
  EXPECT_EQ(create.error().message(), kLimitedError);
  EXPECT_EQ(fake.Requests().size(), 3u);
  EXPECT_NE(
      run.err.str().find("… rate limited, retrying in 60s (the service asked for 3600s; capped)\n"),
      std::string::npos)
      << run.err.str();
}

TEST(ClientRetry, ServerErrorsAreRetriedOnReadsOnly) {
  const std::string down = R"({"code":"service_unavailable","message":"Down"})";
  FakeNotion fake;
  // Replies queued for the same method and path are used up in order, so this read sees 503, 502
  // and then 200.
  fake.On("GET", "/v1/x", 503, down);
  fake.On("GET", "/v1/x", 502, "<html>bad gateway</html>");
  fake.On("GET", "/v1/x", 200, "{}");
  fake.On("POST", "/v1/search", 500, down);
  fake.On("POST", "/v1/search", 200, "{}");
  fake.On("PATCH", "/v1/blocks/b", 503, down);
  fake.On("POST", "/v1/pages", 503, down);
  ClientRun run(fake);
  Client client(run.ctx, "t");
  client.SetDebug(true);
  ASSERT_TRUE(client.Get("/v1/x"));
  ASSERT_TRUE(client.Post("/v1/search", boost::json::object{}));
  auto patch = client.Patch("/v1/blocks/b", boost::json::object{});
  ASSERT_FALSE(patch);
  EXPECT_EQ(
      patch.error().message(),
      "service_unavailable: Down\n  → Notion's servers are having issues. Try again in a few minutes");
  ASSERT_FALSE(client.Post("/v1/pages", boost::json::object{}));
  std::vector<std::string> sent;
  for (const auto& r : fake.Requests()) sent.push_back(r.method + " " + r.path);
  EXPECT_EQ(sent,
            (std::vector<std::string>{"GET /v1/x", "GET /v1/x", "GET /v1/x", "POST /v1/search",
                                      "POST /v1/search", "PATCH /v1/blocks/b", "POST /v1/pages"}));
  // Two waits for the GET and one for the search; the two writes add none.
  EXPECT_EQ(run.clock.Sleeps().size(), 3u);
  // The text stops after the 1 because jitter puts the first wait anywhere from 1 s to 1.5 s.
  EXPECT_NE(run.err.str().find("… 503 Service Unavailable, retrying in 1"), std::string::npos)
      << run.err.str();

  // A read that keeps failing gives up after two resends.
  fake.Clear();
  fake.On("GET", "/v1/y", 500, down).Repeatedly();
  ASSERT_FALSE(client.Get("/v1/y"));
  EXPECT_EQ(fake.Requests().size(), 3u);
}

TEST(ClientRetry, NothingIsPacedWithoutARefusal) {
  FakeNotion fake;
  fake.On("GET", "/v1/x", 200, "{}").Repeatedly();
  ClientRun run(fake);
  Client client(run.ctx, "t");
  // Thirty calls in a row without one sleep: the pacer asks for no wait until a first refusal
  // gives it a rate.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(client.Get("/v1/x"));
  EXPECT_TRUE(run.clock.Sleeps().empty());
}

TEST(ClientRetry, AfterTheFirstRefusalRequestsAreSpacedAsTheBucketSays) {
  FakeNotion fake;
  for (int i = 0; i < 10; ++i) fake.On("GET", "/v1/x", 200, "{}");
  fake.On("GET", "/v1/x", Limited("1"));
  // The first of these three answers the resend of the refused call, the other two the calls after
  // it, so the thirteen calls below send fourteen requests.
  for (int i = 0; i < 3; ++i) fake.On("GET", "/v1/x", 200, "{}");
  fake.On("GET", "/v1/x", Limited("1"));
  fake.On("GET", "/v1/x", 200, "{}").Repeatedly();
  ClientRun run(fake);
  Client client(run.ctx, "t");
  // Ten accepted in no time, then refused: the service took 10 in the 1 s until it takes
  // more, so requests go out 0.1 s apart, a little less as nothing is refused (the pace
  // doubles every 5 s: 1 s after the refusal it is 10 * 2^0.2 a second).
  for (int i = 0; i < 13; ++i) ASSERT_TRUE(client.Get("/v1/x"));
  EXPECT_EQ(SleptMs(run.clock), (std::vector<long>{1000, 100, 87}));
  // Refused again, 1.29 s after the first refusal with 3 let through: the service's rate is
  // about (3 + 0.5) / 1.29 a second, so after the asked-for second the next goes 1.29 / 3.5 s
  // later, and so does the one after: a rate measured between two refusals is held a while.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Get("/v1/x"));
  // The second refusal comes 1000 + 100 + 87 + 85 = 1272 ms after the first, and 1272 / 3.5 gives
  // 363. The first of these three calls takes both the 85 and the 1000, its resend needing no
  // further pause.
  EXPECT_EQ(SleptMs(run.clock), (std::vector<long>{1000, 100, 87, 85, 1000, 363, 363}));
}

TEST(RatePacer, EstimateNeverRisesOnARefusal) {
  RatePacer pacer;
  const auto t0 = std::chrono::steady_clock::time_point(std::chrono::hours(1));
  pacer.Reserve(t0);
  for (int i = 0; i < 5; ++i) pacer.Accepted(t0);
  pacer.Refused(t0, std::chrono::seconds(1));  // 5 over 1 s
  EXPECT_DOUBLE_EQ(pacer.rate(), 5);
  for (int i = 0; i < 100; ++i) pacer.Accepted(t0);
  // A hundred accepted in 2 s would measure about (100 + 0.5) / 2 = 50 a second, but a refusal may
  // only lower the estimate or leave it, so it stays at 5.
  pacer.Refused(t0 + std::chrono::seconds(2), std::chrono::seconds(1));
  EXPECT_DOUBLE_EQ(pacer.rate(), 5);
  // Nothing got through: half a request over 1 s, but the service asked for a wait of 2 s.
  pacer.Refused(t0 + std::chrono::seconds(3), std::chrono::seconds(2));
  EXPECT_DOUBLE_EQ(pacer.rate(), 0.5);
}

}  // namespace
}  // namespace quillet::client
