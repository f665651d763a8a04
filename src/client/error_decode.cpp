#include <boost/json/parse.hpp>

#include "client/error_decode.h"

#include "client/status_text.h"

namespace quillet::client {

std::string errorHint(std::string_view code, std::string_view message) {
  if (code == "rate_limited") return "Too many requests. Wait a moment and try again";
  if (code == "unauthorized") return "Run 'quillet auth login' to authenticate, or check your token";
  if (code == "conflict_error")
    return "The resource was modified by another process. Retry the operation";
  if (code == "object_not_found") {
    // Each kind of thing is found its own way; the service names it in the message.
    if (message.starts_with("Could not find user"))
      return "Check the user ID is correct: 'quillet user list' shows the users your "
             "integration can see";
    if (message.starts_with("Could not find database"))
      return "Check the ID is correct and the database is shared with your integration";
    if (message.starts_with("Could not find block"))
      return "Check the ID is correct and the block's page is shared with your integration";
    return "Check the ID is correct and the page/database is shared with your integration";
  }
  if (code == "validation_error") {
    if (message.find("is not a property") != std::string_view::npos)
      return "Check property names with 'quillet db view <id>' or 'quillet page props <id>'";
    if (message.find("body failed validation") != std::string_view::npos)
      return "Check your input format. Use --debug for request details";
    return "";
  }
  if (code == "restricted_resource")
    return "Your integration doesn't have access. Share the page/database with your integration "
           "in Notion";
  if (code == "service_unavailable" || code == "internal_server_error")
    return "Notion's servers are having issues. Try again in a few minutes";
  return "";
}

Error DecodeServiceError(long status, std::string_view body) {
  // A 429 reaches here only once the retries are spent.
  const ErrorKind kind = status == 429 ? ErrorKind::kRateLimited : ErrorKind::kService;
  ServiceFacts facts{status, {}, {}};
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(body, ec);
  if (!ec && v.is_object()) {
    const auto& obj = v.get_object();
    std::string message;
    if (auto* c = obj.if_contains("code"); c && c->is_string()) facts.code = c->get_string();
    if (auto* m = obj.if_contains("message"); m && m->is_string()) message = m->get_string();
    if (auto* r = obj.if_contains("request_id"); r && r->is_string())
      facts.request_id = r->get_string();
    const std::string& code = facts.code;
    if (!message.empty()) {
      std::string hint = errorHint(code, message);
      // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on chained operator+.
      std::string text = code;
      text.append(": ").append(message);
      if (!hint.empty()) text.append("\n  → ").append(hint);
      return Error(std::move(text), kind, std::move(facts));
    }
  }
  return Error("API error: " + StatusText(status), kind, std::move(facts));
}

namespace {
std::string KindName(const boost::json::value& v) {
  if (v.is_array()) return "an array";
  if (v.is_string()) return "a string";
  if (v.is_bool()) return "a boolean";
  return "a number";
}
}  // namespace

std::unexpected<Error> ObjectExpected(const boost::json::value& v) {
  return Fail("JSON reply is " + KindName(v) + ", not an object");
}

boost::json::parse_options ReplyParseOptions() {
  boost::json::parse_options opts;
  opts.max_depth = 512;
  opts.allow_invalid_utf8 = true;
  return opts;
}

Result<boost::json::object> DecodeObject(std::string_view body, boost::json::storage_ptr storage) {
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(body, ec, storage, ReplyParseOptions());
  if (ec) return Fail("invalid JSON reply: " + ec.message());
  if (v.is_null()) return boost::json::object(storage);
  if (!v.is_object()) return ObjectExpected(v);
  return std::move(v.get_object());
}

}  // namespace quillet::client
