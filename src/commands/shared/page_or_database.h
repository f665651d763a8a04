#pragma once
// A database ID given where a page is expected. The service answers such a page request with
// object_not_found, the same as for an ID it does not know; only then is the ID asked for as a
// database (one request), so that the command can show the database, add a row to it, or say
// which command fits.
#include <boost/json/object.hpp>
#include <optional>
#include <string_view>

#include "client/client.h"
#include "core/error.h"

namespace quillet::commands {

// Whether a page request failed because the service found no such page.
bool PageNotFound(const Error& error);

// After a page request for `id` failed with `error`: the database `id` names, when `error`
// is object_not_found and GET /v1/databases/{id} succeeds; nothing otherwise.
std::optional<boost::json::object> DatabaseInstead(client::Client& c, std::string_view id,
                                                   const Error& error);

// The failure a page command reports when a request about page `id` failed with `error`:
// that `id` is a database and which commands take one, when it is one; otherwise `error`
// after `context` ("get page: …").
std::unexpected<Error> PageFailure(client::Client& c, std::string_view id, std::string_view context,
                                   const Error& error);

}  // namespace quillet::commands
