#pragma once
// Pacing after the service has said "too many requests": the run's later requests are spaced
// so that a long job settles at the service's rate instead of bouncing off it. Until the first
// 429 of a run nothing is paced. Each refusal measures the rate the service let through (never
// below one request per Retry-After wait); while nothing is refused the pace quickens again,
// after a while at a rate measured between two refusals.
#include <chrono>

namespace quillet::client {

class RatePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the request about to start at `now` must wait; it takes the next turn.
  Clock::duration Reserve(Clock::time_point now);
  // A reply other than 429 arrived at `now`.
  void Accepted(Clock::time_point now);
  // A 429 arrived at `now`; the service takes requests again after `wait`.
  void Refused(Clock::time_point now, Clock::duration wait);

  bool active() const { return rate_ > 0; }
  double rate() const { return rate_; }  // requests a second; 0 while not pacing

 private:
  bool started_ = false;
  Clock::time_point first_{};
  Clock::time_point last_refusal_{};
  Clock::time_point next_{};  // the earliest start of the next request
  Clock::time_point last_change_{};
  Clock::time_point hold_until_{};  // the pace stays as it is until then
  long accepted_ = 0;  // replies before the first refusal, then since the last one
  double rate_ = 0;
};

}  // namespace quillet::client
