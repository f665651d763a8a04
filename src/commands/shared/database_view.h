#pragma once
// A database as `db view` shows it (and `page view` of a database ID): the reply in JSON
// modes; otherwise its title, ID and URL, then its properties' names, types and options.
#include <boost/json/object.hpp>

#include "commands/session.h"
#include "core/error.h"

namespace quillet::commands {

Result<void> ShowDatabase(const boost::json::object& database, Session& s);

}  // namespace quillet::commands
