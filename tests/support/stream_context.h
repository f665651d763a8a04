#pragma once
// A Context whose streams are strings: nothing on stdin, output kept for the test.
#include <sstream>

#include "core/context.h"

namespace quillet::testing {

struct StreamContext {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx;
  StreamContext() {
    ctx.out = &out;
    ctx.err = &err;
    ctx.in = &in;
  }
  StreamContext(const StreamContext&) = delete;
  StreamContext& operator=(const StreamContext&) = delete;
};

}  // namespace quillet::testing
