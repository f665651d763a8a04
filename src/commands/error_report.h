#pragma once
// How a failed run ends: what it prints for each kind of error, and its exit status.
#include <string>
#include <vector>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// The `Error: …` line for people, or one JSON object for programs that asked for JSON.
enum class ErrorForm { kLine, kJson };

// Prints `error` to ctx.Err() as the run's one error report and returns the exit status.
// kJson: {"error":{"code","hint","message","request_id","status"}} on one line, with the
// service's code, status and request ID when it answered ("usage_error", "network_error" …
// and null otherwise).
int ReportError(const Context& ctx, const Error& error, ErrorForm form = ErrorForm::kLine);

// The form a command line's errors take: JSON when it asks for JSON output (--format json,
// ndjson or jsonl, or --jq). Read from the words themselves, since a usage error may come
// before the flags are parsed.
ErrorForm ErrorFormFor(const std::vector<std::string>& args);

}  // namespace quillet::commands
