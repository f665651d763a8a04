#pragma once
// The filter and sorts of a query from a tool's arguments: `filter` as expressions (the
// syntax of `db query --filter`) or the service's filter JSON, `sorts` as "Name:desc".
#include <boost/json/object.hpp>

#include "client/client.h"
#include "core/error.h"

namespace quillet::mcp::tools {

Result<void> AddFilterAndSorts(client::Client& c, const boost::json::object& args,
                               const boost::json::object* schema, boost::json::object& body);

}  // namespace quillet::mcp::tools
