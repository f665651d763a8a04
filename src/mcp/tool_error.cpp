/*
 * Turns an Error into the JSON object a failed tool call returns, and holds two small helpers
 * declared in tool.h.
 */
#include "mcp/tool_error.h"

#include <boost/json/parse.hpp>

#include "mcp/tool.h"

namespace quillet::mcp {

namespace json = boost::json;

const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kService: return "service";
    case ErrorKind::kRateLimited: return "rate_limited";
    case ErrorKind::kNetwork: return "network";
    case ErrorKind::kLocalFile: return "local_file";
    case ErrorKind::kCancelled: return "cancelled";
    case ErrorKind::kUsage: return "usage";
    case ErrorKind::kOutput: return "output";
    default: return "error";
  }
}

// Status, code and request id appear only when set, so an error without service facts has just
// kind and message.
json::object ToolErrorObject(const Error& error, long long retry_after_seconds) {
  json::object detail{{"kind", ErrorKindName(error.kind())}, {"message", error.message()}};
  const ServiceFacts& facts = error.service();
  if (facts.status != 0) detail["status"] = facts.status;
  if (!facts.code.empty()) detail["code"] = facts.code;
  if (!facts.request_id.empty()) detail["request_id"] = facts.request_id;
  // An unknown wait (-1) or 0 is reported as 1 second; 12 stays 12.
  if (error.kind() == ErrorKind::kRateLimited)
    detail["retry_after_seconds"] = retry_after_seconds > 0 ? retry_after_seconds : 1;
  return {{"error", std::move(detail)}};
}

// Throws when the text is not valid JSON or not an object, so a malformed schema literal fails
// while its tool is being built.
json::object ParseSchema(std::string_view json_text) { return json::parse(json_text).as_object(); }

Error CancelledError() { return Error("cancelled", ErrorKind::kCancelled); }

}  // namespace quillet::mcp
