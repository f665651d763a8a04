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
Result<boost::json::array> FetchBlockChildren(client::Client& c, std::string_view parentID,
                                              std::string cursor, bool all);

// Hangs each block's children under `_children` (null when the list came back empty),
// `remainingDepth` levels down. Any list that cannot be read whole (an error reply, a
// redirect, a cut reply, a repeated cursor) fails the walk, naming its block: a tree with a
// branch missing must not pass for the whole one.
Result<void> FetchNestedBlocks(client::Client& c, boost::json::array& blocks, int remainingDepth);

// The JSON form of a fetched list: null when nothing was collected.
boost::json::value ListOrNull(boost::json::array blocks);

}  // namespace quillet::content
