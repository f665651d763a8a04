#pragma once
// How a failed run ends: what it prints for each kind of error, and its exit status.
#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// Prints `error` to ctx.Err() as the run's one error report and returns the exit status.
int ReportError(const Context& ctx, const Error& error);

}  // namespace quillet::commands
