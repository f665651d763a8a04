// The pacer after refusals: it follows the service's real budget up as well as down, and never
// paces slower than the Retry-After waits ask for.
#include "client/rate_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/client.h"
#include "support/fake_notion.h"
#include "support/stream_context.h"

namespace quillet::client {
namespace {

using Clock = RatePacer::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A service that takes `rate` requests a second with room for `burst` at once, refusing the
// rest with Retry-After: 1, driven by the pacer for `duration`: the requests it took in the
// last half, a second, and how many it refused in all.
struct BucketRun {
  double late_rate = 0;
  int refused = 0;
};
BucketRun RunAgainstBucket(double rate, double burst, seconds duration) {
  RatePacer pacer;
  Clock::time_point now(std::chrono::hours(1));
  const Clock::time_point start = now, end = now + duration, half = now + duration / 2;
  double tokens = burst;
  Clock::time_point filled = now;
  BucketRun run;
  int late = 0;
  while (now < end) {
    now += pacer.Reserve(now);
    tokens = std::min(burst, tokens + std::chrono::duration<double>(now - filled).count() * rate);
    filled = now;
    if (tokens >= 1) {
      tokens -= 1;
      if (now >= half) ++late;
      pacer.Accepted(now);
    } else {
      ++run.refused;
      pacer.Refused(now, seconds(1));
    }
    now += milliseconds(5);  // the exchange itself
  }
  run.late_rate = late / std::chrono::duration<double>(end - half).count();
  (void)start;
  return run;
}

TEST(RatePacer, SettlesNearTheServicesBudget) {
  for (double burst : {3.0, 10.0}) {
    SCOPED_TRACE(burst);
    const BucketRun run = RunAgainstBucket(3, burst, seconds(240));
    EXPECT_GE(run.late_rate, 2.6);
    EXPECT_LE(run.late_rate, 3.1);
    // One in a quarter minute or so: the rate measured between two refusals is held before
    // the pace quickens again.
    EXPECT_LE(run.refused, 24);
  }
}

TEST(RatePacer, OneEarlyRefusalDoesNotSetThePaceForTheRun) {
  // Refused at once with Retry-After: 1, then nothing refused: 30 requests no longer take 30 s
  // (one every 2 s, the estimate locked in), but speed up again.
  RatePacer pacer;
  Clock::time_point now(std::chrono::hours(1));
  const Clock::time_point start = now;
  pacer.Reserve(now);
  pacer.Refused(now, seconds(1));
  EXPECT_GE(pacer.rate(), 1.0);  // one a wait, at least
  for (int i = 0; i < 30; ++i) {
    now += pacer.Reserve(now);
    pacer.Accepted(now);
  }
  EXPECT_LT(now - start, seconds(15));
  EXPECT_GT(pacer.rate(), 3.0);
}

TEST(RatePacer, AMeasuredRateIsHeldAWhileThenQuickens) {
  // Two refusals 4 s apart with 3 accepted between: 0.875 a second, floored at one a wait.
  RatePacer pacer;
  Clock::time_point now(std::chrono::hours(1));
  pacer.Reserve(now);
  pacer.Refused(now, seconds(1));
  for (int i = 0; i < 3; ++i) pacer.Accepted(now + seconds(i + 1));
  now += seconds(4);
  pacer.Refused(now, seconds(1));
  EXPECT_DOUBLE_EQ(pacer.rate(), 1.0);
  // Held through the wait and the hold, then doubling every 5 s: past 3 a second well within
  // half a minute of the refusal.
  const Clock::time_point refused = now;
  while (now - refused < seconds(10)) {
    now += pacer.Reserve(now);
    pacer.Accepted(now);
  }
  EXPECT_DOUBLE_EQ(pacer.rate(), 1.0);
  while (pacer.rate() <= 3.0 && now - refused < seconds(60)) {
    now += pacer.Reserve(now);
    pacer.Accepted(now);
  }
  EXPECT_LT(now - refused, seconds(25));
}

TEST(RatePacer, NeverSlowerThanTheRetryAfterWaitsAsk) {
  // Thirty refusals that say "again at once" leave nothing to pace: they no longer drive the
  // pace down to one request in ten seconds.
  RatePacer pacer;
  Clock::time_point now(std::chrono::hours(1));
  pacer.Reserve(now);
  for (int i = 0; i < 30; ++i) {
    pacer.Refused(now, seconds(0));
    now += milliseconds(10);
  }
  const Clock::time_point after = now;
  for (int i = 0; i < 21; ++i) {
    now += pacer.Reserve(now);
    pacer.Accepted(now);
  }
  EXPECT_LT(now - after, seconds(1));
  // Waits of 2 s: one request every 2 s at the slowest, however few got through.
  pacer.Refused(now, seconds(2));
  pacer.Refused(now + seconds(2), seconds(2));
  EXPECT_DOUBLE_EQ(pacer.rate(), 0.5);
}

TEST(RatePacer, AClientRunRecoversAfterOneRefusal) {
  // Through the client, with the fake clock: the probe's 30 GETs after one 429.
  testing::FakeNotion fake;
  fake.On("GET", "/v1/x",
          testing::Reply{
              429, R"({"code":"rate_limited","message":"Slow down"})", {{"Retry-After", "1"}}, 0});
  fake.On("GET", "/v1/x", 200, "{}").Repeatedly();
  testing::ServiceContext run(fake.BaseUrl());
  Client client(run.ctx, "t");
  const auto start = run.clock.Now();
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(client.Get("/v1/x"));
  EXPECT_LT(run.clock.Now() - start, seconds(15));
}

}  // namespace
}  // namespace quillet::client
