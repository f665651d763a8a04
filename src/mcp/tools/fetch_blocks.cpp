/*
 * Reads the children of a page or block in batches of up to 100 and returns them in order as one
 * array. Each batch gets its nested blocks, to the given depth, before it is added. The first
 * request has an empty cursor, and NextCursor supplies the following ones until it gives null.
 * Cancellation or a failed request for a batch ends the read with an error and no partial list.
 */
#include "mcp/tools/fetch_blocks.h"

#include "content/block_tree.h"
#include "mcp/tools/common.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

Result<json::array> FetchPageBlocks(CallContext& call, std::string_view parent_id, int depth) {
  json::array all;
  std::string cursor;
  for (;;) {
    if (call.Cancelled()) return std::unexpected(CancelledError());
    auto reply = call.Client().GetBlockChildren(parent_id, 100, cursor);
    if (!reply) return Wrap("get blocks", reply.error());
    json::array batch;
    if (json::value* results = reply->if_contains("results"); results && results->is_array())
      batch = std::move(results->get_array());
    if (depth > 0) {
      if (call.Cancelled()) return std::unexpected(CancelledError());
      content::FetchNestedBlocks(call.Client(), batch, depth);
    }
    for (json::value& block : batch) all.emplace_back(std::move(block));
    const json::value next = NextCursor(*reply);
    if (!next.is_string()) break;
    // Without this test a cursor that comes back unchanged would keep the loop asking for the same
    // batch for ever.
    if (std::string(next.get_string()) == cursor)
      return Fail("get blocks: the service repeated a cursor");
    cursor = std::string(next.get_string());
    call.Progress(static_cast<double>(all.size()), std::nullopt, "blocks read");
  }
  return all;
}

}  // namespace quillet::mcp::tools
