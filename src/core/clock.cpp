#include "core/clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace quillet {
namespace {

// Lock-free, so a signal handler may set it.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

class RealClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }
  std::chrono::system_clock::time_point WallNow() const override {
    return std::chrono::system_clock::now();
  }
  // In short slices, so that an interrupt (whichever thread the signal reached) ends it soon.
  void Sleep(std::chrono::steady_clock::duration d) const override {
    const auto until = std::chrono::steady_clock::now() + d;
    for (;;) {
      if (Interrupted()) return;
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) return;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          until - now, std::chrono::milliseconds(20)));
    }
  }
};

}  // namespace

const Clock& SystemClock() {
  static const RealClock clock;
  return clock;
}

void MarkInterrupted() { g_interrupted.store(true, std::memory_order_relaxed); }
void ClearInterrupted() { g_interrupted.store(false, std::memory_order_relaxed); }
bool Interrupted() { return g_interrupted.load(std::memory_order_relaxed); }

}  // namespace quillet
