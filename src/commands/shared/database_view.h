#pragma once
// A database as `db view` shows it (and `page view` of a database ID): the reply in JSON
// modes; otherwise its title, ID and URL, then its properties' names, types and options.
#include <boost/json/object.hpp>
#include <string>

#include "client/client.h"

#include "commands/session.h"
#include "core/error.h"

namespace quillet::commands {

Result<void> ShowDatabase(const boost::json::object& database, Session& s);

// Under 2026-03-11: the database (or data source) `id` with its sources, and the schema of
// the one `source` names, or of the only one; a database of several without `source` shows
// its sources and no schema. JSON modes print the data source, else the container.
Result<void> ShowDatabaseSources(client::Client& c, const std::string& id,
                                 const std::string& source, Session& s);

}  // namespace quillet::commands
