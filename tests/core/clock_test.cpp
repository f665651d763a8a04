// The real clock's waits end when an interrupt is noted (Ctrl-C during a 429 wait).
#include "core/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillet {
namespace {

TEST(Clock, AnInterruptEndsTheRealClocksWait) {
  ClearInterrupted();
  std::thread press([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MarkInterrupted();
  });
  const auto started = std::chrono::steady_clock::now();
  SystemClock().Sleep(std::chrono::seconds(20));
  const auto took = std::chrono::steady_clock::now() - started;
  press.join();
  // Not a speed check: a wait that ignored the interrupt would take the whole 20 s.
  EXPECT_LT(took, std::chrono::seconds(5));
  // Once noted, the next wait does not start at all.
  const auto again = std::chrono::steady_clock::now();
  SystemClock().Sleep(std::chrono::seconds(20));
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(1));
  ClearInterrupted();
}

}  // namespace
}  // namespace quillet
