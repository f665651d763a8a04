// One call per endpoint that several commands need. Identifiers and cursors are
// percent-encoded so that an argument can never reach another endpoint.
#include <boost/json/object.hpp>

#include "client/client.h"
#include "client/data_sources.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::client {

namespace {

using boost::json::object;

// The cursor is joined with "&", so `path` must already hold a query string; the callers here put
// page_size in it first. With cursor "abc", "/v1/users?page_size=50" becomes
// "/v1/users?page_size=50&start_cursor=abc". An empty cursor leaves the path as it was, which asks
// for the first page.
std::string WithCursor(std::string path, std::string_view cursor) {
  if (!cursor.empty()) path += "&start_cursor=" + util::PathEscape(cursor);
  return path;
}

}  // namespace

Result<object> Client::GetMe() { return DoObject("GET", "/v1/users/me", nullptr); }

Result<object> Client::GetUser(std::string_view user_id) {
  return DoObject("GET", "/v1/users/" + util::PathEscape(user_id), nullptr);
}

Result<object> Client::Search(std::string_view query, std::string_view type_filter,
                              std::int64_t page_size, std::string_view cursor) {
  object body;
  // Empty arguments and a page size below 1 are left out of the body instead of being sent as
  // empty values: Search("", "", 1, "") sends only {"page_size":1}.
  if (!query.empty()) body["query"] = query;
  // Since 2025-09-03 search finds data sources, not databases.
  if (type_filter == "database" && SpeaksLatest()) type_filter = "data_source";
  // The filter copies `type_filter`, so the renaming above has to come before it.
  if (!type_filter.empty()) body["filter"] = object{{"value", type_filter}, {"property", "object"}};
  if (page_size > 0) body["page_size"] = page_size;
  if (!cursor.empty()) body["start_cursor"] = cursor;
  // DoObject takes the address of a JSON value, so the object is moved into a named one that lives
  // until the call returns.
  const boost::json::value request = std::move(body);
  return DoObject("POST", "/v1/search", &request);
}

Result<object> Client::GetPage(std::string_view page_id) {
  return DoObject("GET", "/v1/pages/" + util::PathEscape(page_id), nullptr);
}

Result<object> Client::GetBlock(std::string_view block_id) {
  return DoObject("GET", "/v1/blocks/" + util::PathEscape(block_id), nullptr);
}

Result<object> Client::GetBlockChildren(std::string_view block_id, std::int64_t page_size,
                                        std::string_view cursor) {
  // Here page_size is sent as given, even when it is zero or negative, whereas Search drops such
  // values.
  return DoObject("GET",
                  WithCursor("/v1/blocks/" + util::PathEscape(block_id) +
                                 "/children?page_size=" + std::to_string(page_size),
                             cursor),
                  nullptr);
}

Result<object> Client::GetDatabase(std::string_view database_id) {
  return DoObject("GET", "/v1/databases/" + util::PathEscape(database_id), nullptr);
}

Result<object> Client::QueryDatabase(std::string_view database_id, const object& body) {
  // The copy gives DoObject the JSON value it needs and leaves the caller's object untouched.
  boost::json::value v = body;
  // Under 2026-03-11 rows belong to a data source, and `database_id` names one.
  return DoObject("POST", QueryPath(*this, database_id), &v);
}

Result<object> Client::GetUsers(std::int64_t page_size, std::string_view cursor) {
  return DoObject("GET", WithCursor("/v1/users?page_size=" + std::to_string(page_size), cursor),
                  nullptr);
}

Result<object> Client::ListComments(std::string_view block_id, std::int64_t page_size,
                                    std::string_view cursor) {
  return DoObject("GET",
                  WithCursor("/v1/comments?block_id=" + util::PathEscape(block_id) +
                                 "&page_size=" + std::to_string(page_size),
                             cursor),
                  nullptr);
}

Result<std::string> Client::AddComment(std::string_view page_id, std::string_view text) {
  // The page id travels inside the JSON body, not in the path, so it isn't percent-encoded. The
  // reply comes back as a string, not as a parsed object like those of the calls above.
  object body{{"parent", object{{"page_id", page_id}}}, {"rich_text", util::PlainRichText(text)}};
  return Post("/v1/comments", body);
}

}  // namespace quillet::client
