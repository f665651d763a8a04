/*
 * Works out from a reply's status and Retry-After text whether one request is sent again, and
 * after what wait. RetryBudget::Next checks the count for that kind of failure, takes the wait
 * from ParseRetryAfter or else from Backoff, and charges it to the request's total. Counts and
 * total change only when a retry is granted.
 */
#include "client/retry_policy.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>

namespace quillet::client {

// Method names are matched in upper case only. The query string is cut off before the path is
// compared.
bool IsIdempotent(std::string_view method, std::string_view path) {
  if (method == "GET" || method == "HEAD") return true;
  if (method != "POST") return false;
  path = path.substr(0, path.find('?'));
  if (path == "/v1/search") return true;
  // "/v1/databases/{id}/query" and its data-source twin.
  for (std::string_view prefix : {"/v1/databases/", "/v1/data_sources/"}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view rest = path.substr(prefix.size());
    const auto slash = rest.find('/');
    // "/v1/databases/abc/query" leaves "abc/query", whose part from the slash on matches. An empty
    // id, a missing slash or anything after "/query" gives false.
    return slash != 0 && slash != std::string_view::npos && rest.substr(slash) == "/query";
  }
  return false;
}

std::optional<Millis> ParseRetryAfter(std::string_view value,
                                      std::chrono::system_clock::time_point now) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  if (value.front() >= '0' && value.front() <= '9') {
    double seconds = 0;
    // The fixed format takes no exponent, so "1e3" stops at the "e" and is rejected by the check
    // that the whole text was read.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds,
                                     std::chars_format::fixed);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    // Anything beyond a day is as good as "very long"; keeps the conversion in range.
    seconds = std::min(seconds, 86400.0);
    // Adding a half rounds to the nearest millisecond: 1.5 becomes 1500, 0.0006 becomes 1.
    return Millis(static_cast<std::int64_t>(seconds * 1000 + 0.5));
  }
  // The date forms HTTP allows; libcurl's parser reads them all.
  const std::string text(value);
  const time_t at = curl_getdate(text.c_str(), nullptr);
  if (at < 0) return std::nullopt;
  auto wait = std::chrono::system_clock::from_time_t(at) - now;
  if (wait < wait.zero()) return Millis(0);
  // Rounded up so that the wait does not end before the named time, and held to one day like the
  // seconds form.
  return std::min(std::chrono::ceil<Millis>(wait), Millis(86400000));
}

RetryBudget::RetryBudget(bool idempotent, Millis max_total, std::uint32_t seed)
    : idempotent_(idempotent), max_total_(max_total), random_(seed == 0 ? 1 : seed) {}

// The third resend doubles 1 s twice to 4 s and adds up to 2 s, so it waits 4 to 6 s. The cap
// applies after the jitter.
Millis RetryBudget::Backoff(int retry) {
  Millis base = kFirstBackoff;
  for (int i = 1; i < retry && base < kMaxBackoff; ++i) base *= 2;
  // Up to half as much again, so that clients refused together do not return together.
  std::uniform_int_distribution<std::int64_t> jitter(0, base.count() / 2);
  return std::min(kMaxBackoff, base + Millis(jitter(random_)));
}

RetryDecision RetryBudget::Next(long status, std::string_view retry_after,
                                std::chrono::system_clock::time_point now) {
  RetryDecision d;
  int retry = 0;  // which resend this would be, from 1
  if (status == 429) {
    if (tries_ >= kMaxRateLimitedTries) return d;
    // tries_ already counts the first send, so the first 429 gives resend 1 and the fifth is given
    // up. server_retries_ starts at 0 and needs the one added.
    retry = tries_;
  } else if (status >= 500 && status <= 599 && idempotent_) {
    if (server_retries_ >= kMaxServerErrorRetries) return d;
    retry = server_retries_ + 1;
  } else {
    return d;
  }
  if (auto asked = ParseRetryAfter(retry_after, now)) {
    d.asked = *asked;
    // Retry-After "90" gives asked 90 s, wait 60 s and capped true.
    d.wait = std::min(*asked, kMaxSingleWait);
    d.capped = *asked > kMaxSingleWait;
  } else {
    d.backoff = true;
    d.wait = Backoff(retry);
    d.asked = d.wait;
  }
  // A wait that would pass the total is refused, not shortened, and nothing is charged; reaching
  // the total exactly is allowed.
  if (waited_ + d.wait > max_total_) return RetryDecision{};
  waited_ += d.wait;
  if (status == 429) {
    ++tries_;
  } else {
    ++server_retries_;
  }
  d.retry = true;
  return d;
}

// 1050 ms has a rest of 50, written as "050" and trimmed to "05", giving "1.05s". The rest is not
// zero there, so trimming stops before the text is empty.
std::string SecondsText(Millis wait) {
  const auto ms = wait.count();
  std::string text = std::to_string(ms / 1000);
  if (int rest = static_cast<int>(ms % 1000); rest != 0) {
    char digits[4] = {static_cast<char>('0' + rest / 100), static_cast<char>('0' + rest / 10 % 10),
                      static_cast<char>('0' + rest % 10), '\0'};
    std::string fraction(digits);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + "s";
}

}  // namespace quillet::client
