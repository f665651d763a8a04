#pragma once
// A Context whose streams are strings (nothing on stdin, output kept for the test) and whose
// clock only moves when slept on.
#include <sstream>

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

}  // namespace quillet::testing
