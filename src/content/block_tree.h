#pragma once
// Fetching a parent's children, and the tree below them, as the service's own JSON objects.
#include <boost/json/array.hpp>
#include <string>
#include <string_view>

#include "client/client.h"
#include "core/error.h"

namespace quillet::content {

// The direct children of `parentID`, 100 per request, starting at `cursor`; with `all`,
// every following page too. An error on any page drops what was collected.
Result<boost::json::array> fetchBlockChildren(client::Client& c, std::string_view parentID,
                                              std::string cursor, bool all);

// Hangs each block's children under `_children` (null when the list came back empty),
// `remainingDepth` levels down, depth first. Failures below the top are left without
// `_children`: one unreadable block must not hide the rest of the tree.
boost::json::array& fetchNestedBlocks(client::Client& c, boost::json::array& blocks,
                                      int remainingDepth);

// The JSON form of a fetched list: null when nothing was collected.
boost::json::value ListOrNull(boost::json::array blocks);

}  // namespace quillet::content
