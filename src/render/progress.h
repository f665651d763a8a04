#pragma once
// The one line on standard error that shows a long command is alive: what it does, how far it
// got, the requests made and the time taken, and any wait for the service. Only on a
// terminal, only after half a second (quick commands never flicker), redrawn at most ten
// times a second, erased when the work ends.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/context.h"

namespace quillet::render {

class Progress {
 public:
  // `doing`: "Exporting rows". `unit`: what the count counts ("rows"); empty: no count.
  // `quiet`: never shown (the --debug trace has the terminal's lines).
  Progress(const Context& ctx, std::string doing, std::string unit, bool quiet = false);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Add(std::int64_t items);
  void SetCount(std::int64_t items);
  void SetRequests(std::int64_t requests);
  // A wait about to start (zero: none); `rate_limited`: the service asked for it.
  void SetWaiting(std::chrono::milliseconds wait, bool rate_limited);
  // Erases the line (if it is shown) before the command writes its own output.
  void Done();

  // The text of the line as it stands.
  std::string Line() const;

 private:
  void Draw();
  const Context& ctx_;
  const bool enabled_;
  const bool color_;
  std::string doing_, unit_;
  std::int64_t items_ = 0, requests_ = 0;
  std::chrono::milliseconds wait_{0};
  bool rate_limited_ = false;
  std::chrono::steady_clock::time_point start_, drawn_at_{};
  std::size_t drawn_ = 0;  // columns of the line on the screen; 0: none
  bool done_ = false;
};

}  // namespace quillet::render
