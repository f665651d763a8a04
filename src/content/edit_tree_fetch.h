#pragma once
// The nested blocks a page edit shows, read several at a time (client::MultiFetch). The rules
// are FetchSubtrees' (block_copy.h): a page's own content, a database's rows, a synced copy
// and column layouts are not descended into, and every list is hung under `_children` whole,
// an empty one as an empty array. Unlike the tree fetch of the views, a branch that cannot be
// read fails the whole: an edit made from a page with blocks missing would delete them.
#include <boost/json/array.hpp>

#include "client/client.h"
#include "core/error.h"

namespace quillet::content {

Result<void> FetchEditTree(client::Client& c, boost::json::array& blocks, int depth);

}  // namespace quillet::content
