#pragma once
// A tool's own failure as the structured result of an isError reply.
#include <boost/json/object.hpp>

#include "core/error.h"

namespace quillet::mcp {

// {"error":{"kind","message","code","status","request_id","retry_after_seconds"}}: the
// service's facts when it answered; retry_after_seconds for a rate limit (-1: not known,
// then left out, with a wait of a second suggested by `kind`).
boost::json::object ToolErrorObject(const Error& error, long long retry_after_seconds);

// "service", "rate_limited", "network", "local_file", "cancelled", "usage", "error".
const char* ErrorKindName(ErrorKind kind);

}  // namespace quillet::mcp
