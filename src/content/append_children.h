#pragma once
// Writing children under a parent. The service takes at most 100 blocks per request, so
// longer lists go in consecutive requests, in order.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "client/client.h"
#include "core/error.h"

namespace quillet::content {

inline constexpr std::size_t kMaxChildrenPerRequest = 100;

// Where an append puts its blocks, in the words of the client's Notion-Version: after the
// block `after_id` ("after" under 2022-06-28, "position" {type: after_block} under
// 2026-03-11). Without either the blocks go at the end of the parent.
void PutAppendPosition(const client::Client& c, boost::json::object& body,
                       std::string_view after_id);
// Before the first child, which only 2026-03-11 can say ("position" {type: start}).
void PutStartPosition(boost::json::object& body);

// PATCH /v1/blocks/{parent}/children with `children` (and `after` when `after` is given).
// An empty list still sends one request. With more than 100 blocks each later batch goes
// after the last block the previous batch created (when placing after a block) or at the
// end. Returns the raw reply; over several batches, the last reply with `results` holding the
// created blocks of every batch. Request errors are the client's, unwrapped.
Result<std::string> AppendChildren(client::Client& c, std::string_view parent_id,
                                   const boost::json::array& blocks, const std::string_view* after);

// Checks blocks (nested `children` included) against the service's limits before anything
// is sent: text per rich-text item, items per array, URL and expression lengths. The error
// names the first block that would be refused.
Result<void> CheckBlockLimits(const boost::json::array& blocks);

// Every block in `blocks`, nested `children` included.
std::size_t CountBlocks(const boost::json::array& blocks);

// Whether the whole tree fits in one request (at most 100 blocks per array, one level of
// children, 1000 blocks in all): what a page create can carry with it.
bool FitsOneRequest(const boost::json::array& blocks);

// AppendChildren for a tree of any depth. Blocks go in batches the service takes; children
// a batch cannot carry are appended to their created parent in follow-up requests. After a
// failure past the first request the error ends with "(W of T blocks written)". The reply is
// as AppendChildren's (the top-level blocks created). Call CheckBlockLimits first.
Result<std::string> AppendBlockTree(client::Client& c, std::string_view parent_id,
                                    const boost::json::array& blocks,
                                    const std::string_view* after);

}  // namespace quillet::content
