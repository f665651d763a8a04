#pragma once
// A clock that never blocks: sleeping moves it forward at once, and every sleep is recorded,
// so waits and pacing are checked without a test taking that long.
#include <chrono>
#include <mutex>
#include <vector>

#include "core/clock.h"

namespace quillet::testing {

class FakeClock final : public Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;

  std::chrono::steady_clock::time_point Now() const override {
    std::lock_guard lock(mu_);
    return std::chrono::steady_clock::time_point(std::chrono::hours(1000)) + offset_;
  }
  // 2026-01-01T00:00:00Z plus the time slept.
  std::chrono::system_clock::time_point WallNow() const override {
    std::lock_guard lock(mu_);
    return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(offset_);
  }
  void Sleep(Duration d) const override {
    std::lock_guard lock(mu_);
    sleeps_.push_back(d);
    offset_ += d;
  }
  // Time passing without a sleep (a slow reply).
  void Advance(Duration d) {
    std::lock_guard lock(mu_);
    offset_ += d;
  }
  std::vector<Duration> Sleeps() const {
    std::lock_guard lock(mu_);
    return sleeps_;
  }

 private:
  mutable std::mutex mu_;
  mutable Duration offset_{};
  mutable std::vector<Duration> sleeps_;
};

}  // namespace quillet::testing
