#pragma once
// What the client tells of its work while a command runs (requests sent, waits for the
// service) and what code that fetches through it tells of items done. The progress line on
// a terminal is one; the client knows nothing of how it is shown.
#include <chrono>
#include <cstdint>

namespace quillet::client {

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // Items finished (blocks read, rows written …), added to those before.
  virtual void Add(std::int64_t items) = 0;
  // Requests sent so far in the run, resends included.
  virtual void SetRequests(std::int64_t requests) = 0;
  // A wait before the next request (0: none); `rate_limited` when the service asked for it.
  virtual void SetWaiting(std::chrono::milliseconds wait, bool rate_limited) = 0;
};

}  // namespace quillet::client
