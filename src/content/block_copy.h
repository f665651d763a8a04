#pragma once
// Re-creating blocks: the service moves no block but a page, so a block is moved by writing a
// copy where it should stand and deleting the original; the page edit re-creates blocks the
// same way when their place changes.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "core/error.h"

namespace quillet::content {

// Hangs the nested blocks of every block in `blocks` under `_children`, `depth` levels down.
// Blocks whose nested content is not theirs to copy or show (a page's own content, a
// database's rows, a synced copy, column layouts) are not descended into. Any failed
// request fails the whole.
Result<void> FetchSubtrees(client::Client& c, boost::json::array& blocks, int depth);

// Why the fetched block, or a block below it (`_children`), cannot be written again, e.g.
// `child_database "Tasks" (id …): a database cannot be copied`; nothing when it can.
std::optional<std::string> WhyNotRecreatable(const boost::json::object& fetched);

// The fetched block (and its `_children`) as the program writes it: children under the
// type's member, rich text without the members only the service sets.
boost::json::object WritableCopy(const boost::json::object& fetched);

// Writes `blocks` (children under the type's member) under `parent`, after the block `after`
// (empty: at the end), one level per request and parent, so any depth arrives. A failure
// deletes what this call created before returning the error, so nothing half-written stays.
// Returns the ids of the blocks created at the top level, in order.
Result<std::vector<std::string>> WriteBlockTree(client::Client& c, std::string_view parent,
                                                std::string_view after,
                                                const boost::json::array& blocks);

// A short description for messages: `paragraph "First words of its te…"`.
std::string DescribeBlock(const boost::json::object& block);

// A string member of an object, empty when absent.
std::string_view StringMember(const boost::json::object& o, std::string_view key);

}  // namespace quillet::content
