#pragma once
// When a refused or failed request is sent again, and after how long. One RetryBudget per
// request: a long job may meet many 429s, but no single request waits forever.
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace quillet::client {

using Millis = std::chrono::milliseconds;

// Tries of one request refused with 429 (the first send included).
inline constexpr int kMaxRateLimitedTries = 5;
// Resends of an idempotent request after a 5xx reply.
inline constexpr int kMaxServerErrorRetries = 2;
// No single wait is longer, whatever the service asks for.
inline constexpr Millis kMaxSingleWait{60000};
// Back-off without a Retry-After: from 1 s, doubling, at most 30 s.
inline constexpr Millis kFirstBackoff{1000};
inline constexpr Millis kMaxBackoff{30000};

// Whether sending the request again cannot repeat a change: reads, and the POSTs that only
// ask (database queries and search).
bool IsIdempotent(std::string_view method, std::string_view path);

// A Retry-After value: delta-seconds (fractions accepted) or an HTTP-date, as the wait from
// `now` (a date in the past is no wait). Nothing when absent or unreadable.
std::optional<Millis> ParseRetryAfter(std::string_view value,
                                      std::chrono::system_clock::time_point now);

struct RetryDecision {
  bool retry = false;
  Millis wait{0};
  Millis asked{0};       // the service's own figure, before the cap
  bool capped = false;   // the service asked for more than kMaxSingleWait
  bool backoff = false;  // no usable Retry-After: our own back-off
};

class RetryBudget {
 public:
  // `max_total`: what all waits of this request may add up to.
  RetryBudget(bool idempotent, Millis max_total, std::uint32_t seed);

  // After a reply with `status` (and its Retry-After text, empty when absent): whether to send
  // again and after how long. Success and other client errors never retry.
  RetryDecision Next(long status, std::string_view retry_after,
                     std::chrono::system_clock::time_point now);

  Millis waited() const { return waited_; }

 private:
  Millis Backoff(int retry);
  bool idempotent_;
  Millis max_total_;
  int tries_ = 1;
  int server_retries_ = 0;
  Millis waited_{0};
  std::minstd_rand random_;
};

// "1s", "1.5s", "0.25s": a wait as the trace says it.
std::string SecondsText(Millis wait);

}  // namespace quillet::client
