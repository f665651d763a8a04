/*
 * Turns reply bodies into either errors a user can act on or a JSON object. For a failed request,
 * ReadServiceBody pulls the known members out of the body, ErrorHint adds advice chosen by code
 * and message, and ServiceErrorOf joins them into an Error; DecodeServiceError falls back to the
 * status text when the body has no message. DecodeObject handles replies whose body was kept as
 * text, under the limits of ReplyParseOptions. Text taken from the service is clipped before it
 * reaches an error message.
 */
#include <boost/json/parse.hpp>

#include "client/error_decode.h"
#include "util/safe_text.h"

#include "client/status_text.h"

namespace quillet::client {

namespace {
// What an error line shows of a service's text at most: a whole page of HTML or a runaway
// message must not become one enormous line.
constexpr std::size_t kMaxShownChars = 1000;
}  // namespace

std::string BodyExcerpt(std::string_view body) { return util::ClipText(body, kMaxShownChars); }

// Returns an empty string when there is no advice, and the caller then leaves the arrow line out.
// The code is matched whole, the message only in part: for validation_error, "Foo is not a
// property that exists" gets the property hint.
std::string ErrorHint(std::string_view code, std::string_view message) {
  if (code == "rate_limited") return "Too many requests. Wait a moment and try again";
  if (code == "unauthorized")
    return "Run 'quillet auth login' to authenticate, or check your token";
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
    // Reached for any other wording, so an unfamiliar message still gets general advice.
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

namespace {

// The members of a service error body; `message` empty when it has none.
struct ServiceBody {
  ServiceFacts facts;
  std::string message;
};

// Never fails: the status is recorded before parsing, so a body that is HTML, cut short, not an
// object or too large to parse still yields facts with the status. Members of the wrong type are
// ignored one by one, without losing the others.
ServiceBody ReadServiceBody(long status, std::string_view body) {
  ServiceBody out;
  out.facts.status = status;
  boost::system::error_code ec;
  boost::json::value v;
  try {
    v = boost::json::parse(body, ec);
  } catch (const std::bad_alloc&) {
    return out;
  }
  if (ec || !v.is_object()) return out;
  const auto& obj = v.get_object();
  if (auto* c = obj.if_contains("code"); c && c->is_string())
    out.facts.code = util::ClipText(c->get_string(), kMaxShownChars);
  if (auto* m = obj.if_contains("message"); m && m->is_string())
    out.message = util::ClipText(m->get_string(), kMaxShownChars);
  if (auto* r = obj.if_contains("request_id"); r && r->is_string())
    out.facts.request_id = util::ClipText(r->get_string(), kMaxShownChars);
  // A database of several data sources, which older versions cannot reach.
  if (const auto* extra = obj.if_contains("additional_data"); extra && extra->is_object()) {
    const auto& more = extra->get_object();
    if (auto* t = more.if_contains("error_type"); t && t->is_string())
      out.facts.error_type = util::ClipText(t->get_string(), kMaxShownChars);
    if (auto* ids = more.if_contains("child_data_source_ids"); ids && ids->is_array()) {
      // Non-string entries are passed over, and once 100 IDs are held the rest are dropped, which
      // bounds what one error carries.
      for (const auto& id : ids->get_array())
        if (id.is_string() && out.facts.data_source_ids.size() < 100)
          out.facts.data_source_ids.emplace_back(id.get_string());
    }
  }
  return out;
}

}  // namespace

// Gives nullopt when the body has no usable message, leaving the wording to the caller. Otherwise
// the text is the code, a colon and the message, with any hint on a second line after the arrow.
std::optional<Error> ServiceErrorOf(long status, std::string_view body) {
  // A 429 reaches here only once the retries are spent.
  const ErrorKind kind = status == 429 ? ErrorKind::kRateLimited : ErrorKind::kService;
  ServiceBody read = ReadServiceBody(status, body);
  if (read.message.empty()) return std::nullopt;
  const std::string& code = read.facts.code;
  std::string hint = ErrorHint(code, read.message);
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on chained operator+.
  std::string text = code;
  text.append(": ").append(read.message);
  if (!hint.empty()) text.append("\n  → ").append(hint);
  return Error(std::move(text), kind, std::move(read.facts));
}

// In the fallback the body is read a second time, so a code or request_id that came without a
// message still travels in the facts.
Error DecodeServiceError(long status, std::string_view body) {
  if (auto service = ServiceErrorOf(status, body)) return *service;
  const ErrorKind kind = status == 429 ? ErrorKind::kRateLimited : ErrorKind::kService;
  return Error("API error: " + StatusText(status), kind, ReadServiceBody(status, body).facts);
}

namespace {
// Names whatever is left as a number, so callers must rule out null and object first, as
// DecodeObject does.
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

// The depth limit is raised from Boost.JSON's default of 32 so deeply nested replies parse, yet
// stays finite. Strings with invalid UTF-8 are accepted as they come instead of failing the whole
// reply.
boost::json::parse_options ReplyParseOptions() {
  boost::json::parse_options opts;
  opts.max_depth = 512;
  opts.allow_invalid_utf8 = true;
  return opts;
}

// An empty object stands for a JSON null reply. The result lives in the given storage, and moving
// it out of the parsed value keeps that storage, so no copy is made.
Result<boost::json::object> DecodeObject(std::string_view body, boost::json::storage_ptr storage) {
  boost::system::error_code ec;
  // Constructed in place: a value assigned from one of another storage would be copied.
  auto parsed = [&]() -> Result<boost::json::value> {
    try {
      return boost::json::parse(body, ec, storage, ReplyParseOptions());
    } catch (const std::bad_alloc&) {
      return Fail("the reply is too large to hold in memory");
    }
  }();
  if (!parsed) return std::unexpected(parsed.error());
  boost::json::value& v = *parsed;
  // Must come before the null test: a failed parse also leaves a null value, which would otherwise
  // pass as an empty object.
  if (ec) return Fail("invalid JSON reply: " + ec.message());
  if (v.is_null()) return boost::json::object(storage);
  if (!v.is_object()) return ObjectExpected(v);
  return std::move(v.get_object());
}

}  // namespace quillet::client
