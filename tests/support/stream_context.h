#pragma once
// A Context whose streams are strings (nothing on stdin, output kept for the test) and whose
// clock only moves when slept on.
#include <chrono>
#include <sstream>
#include <string>

#include "core/context.h"
#include "support/fake_clock.h"

namespace quillet::testing {

struct StreamContext {
  std::ostringstream out, err;
  std::istringstream in;
  FakeClock clock;  // waits for the service cost no time
  Context ctx;
  StreamContext() {
    ctx.clock = &clock;
    ctx.out = &out;
    ctx.err = &err;
    ctx.in = &in;
  }
  StreamContext(const StreamContext&) = delete;
  StreamContext& operator=(const StreamContext&) = delete;
};

// A StreamContext whose requests go to a fake service at `base_url`.
struct ServiceContext : StreamContext {
  explicit ServiceContext(std::string base_url) {
    ctx.api_base_url = std::move(base_url);
    ctx.request_timeout = std::chrono::milliseconds(5000);
  }
};

}  // namespace quillet::testing
