/*
 * Supplies the process's real clocks behind the Clock interface, as one stateless object that
 * SystemClock shares with its callers.
 */
#include "core/clock.h"

#include <thread>

namespace quillet {
namespace {

class RealClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }
  std::chrono::system_clock::time_point WallNow() const override {
    return std::chrono::system_clock::now();
  }
  void Sleep(std::chrono::steady_clock::duration d) const override {
    // A zero or negative wait returns at once.
    if (d > d.zero()) std::this_thread::sleep_for(d);
  }
};

}  // namespace

const Clock& SystemClock() {
  static const RealClock clock;
  return clock;
}

}  // namespace quillet
