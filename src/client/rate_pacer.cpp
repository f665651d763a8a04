#include "client/rate_pacer.h"

#include <algorithm>
#include <cmath>

namespace quillet::client {
namespace {

constexpr double kMinRate = 0.1;
constexpr double kMaxRate = 100;
// While nothing is refused the pace doubles every this many seconds: an estimate that came
// out low (one refusal early in a run says little) recovers within seconds, and the next
// refusal measures the service's rate again.
constexpr double kDoublingSeconds = 5;
// A rate measured between two refusals is the service's own: it is held this long before the
// pace quickens again, so that a long run meets a refusal every quarter minute or so rather
// than every few seconds, and a measurement that came out low costs no more than this.
constexpr double kHoldSeconds = 10;

double Seconds(RatePacer::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

RatePacer::Clock::duration RatePacer::Reserve(Clock::time_point now) {
  if (!started_) {
    started_ = true;
    first_ = now;
  }
  if (!active()) return Clock::duration::zero();
  const Clock::time_point start = std::max(now, next_);
  next_ =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate_));
  return start - now;
}

void RatePacer::Accepted(Clock::time_point now) {
  ++accepted_;
  const Clock::time_point from = std::max(last_change_, hold_until_);
  if (active() && now > from) {
    rate_ = std::min(kMaxRate, rate_ * std::exp2(Seconds(now - from) / kDoublingSeconds));
    last_change_ = now;
  }
}

void RatePacer::Refused(Clock::time_point now, Clock::duration wait) {
  double rate;
  if (!active()) {
    // What the service let through so far, over the time until it takes requests again.
    rate = std::max<long>(accepted_, 1) / std::max(Seconds(now - first_ + wait), 1.0);
  } else {
    // The service's allowance was used up at the last refusal and again now, so what it
    // accepted in between is its rate over that time, give or take one request; the half
    // leans high. A refusal never quickens the pace.
    const double window = std::max(Seconds(now - last_refusal_), 0.001);
    rate = std::min(rate_, (static_cast<double>(accepted_) + 0.5) / window);
    hold_until_ =
        now + wait +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHoldSeconds));
  }
  // The service takes a request again after `wait`: pacing slower than one a wait would be
  // slower than it asked for (a wait of 0 asks for no pacing at all).
  const double asked = Seconds(wait) > 0 ? 1 / Seconds(wait) : kMaxRate;
  rate_ = std::clamp(std::max(rate, asked), kMinRate, kMaxRate);
  last_change_ = now;
  accepted_ = 0;
  last_refusal_ = now;
  next_ = std::max(next_, now + wait);
}

}  // namespace quillet::client
