#pragma once
// Time as the program sees it: the monotonic clock for waits and elapsed times, the wall clock
// for dates the service sends, and sleeping. Reached through Context, so tests substitute a
// clock that only moves when it is told to sleep.
#include <chrono>

namespace quillet {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point Now() const = 0;
  virtual std::chrono::system_clock::time_point WallNow() const = 0;
  virtual void Sleep(std::chrono::steady_clock::duration d) const = 0;
};

// The process's real clocks. Their Sleep ends early once an interrupt is noted.
const Clock& SystemClock();

// Ctrl-C, as a command that catches it notes it (page edit): the real clock's waits end at
// once and the client sends nothing more until it is cleared. MarkInterrupted is safe in a
// signal handler.
void MarkInterrupted();
void ClearInterrupted();
bool Interrupted();

}  // namespace quillet
