#pragma once
// Reading a page's blocks for a tool: the top level a hundred at a time, each batch's nested
// blocks below it (several requests at once), with a check for cancellation between batches
// and a progress note after each.
#include <boost/json/array.hpp>
#include <string_view>

#include "core/error.h"
#include "mcp/tool.h"

namespace quillet::mcp::tools {

Result<boost::json::array> FetchPageBlocks(CallContext& call, std::string_view parent_id,
                                           int depth);

}  // namespace quillet::mcp::tools
