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

// What a DELETE of a block did. A failed DELETE may have been applied all the same (the
// reply was lost, or a gateway answered for the service), so it is read back.
enum class Removal {
  kRemoved,  // deleted, or read back as in the trash
  kStands,   // read back as still there
  kUnknown,  // neither the DELETE nor the read-back said
};
// Deletes the block; on a failed answer, reads it back. `failure`, when given, gets the
// DELETE's error (left empty on success).
Removal RemoveBlock(client::Client& c, std::string_view id,
                    std::optional<Error>* failure = nullptr);

// Whether a failed write may have been applied nonetheless: anything but the service
// refusing it with a 4xx status (a lost reply, a time-out, a 5xx or gateway answer, the
// retries of 429 spent, a reply after success that could not be read).
bool MayHaveBeenApplied(const Error& e);

// What a failed WriteBlockTree left behind, beside its error.
struct TreeWriteReport {
  std::vector<std::string> left;  // blocks written that could not be removed again
  bool unknown = false;           // a write may have been applied where it could not be read back
};

// Writes `blocks` (children under the type's member) under `parent`, after the block `after`
// (empty: at the end), one level per request and parent, so any depth arrives; a table's rows
// go with it, those past the first 100 appended to it in batches. A failure deletes what this
// call created before returning the error, so nothing half-written stays; a write whose answer
// was lost is read back first, and nothing is deleted that is not known to be this call's.
// `present`, the ids of the parent's children before the call, lets a lost top-level write be
// found among them; without it such a write is only reported. The error keeps the cause's
// kind, with what was left said before its hint; `report` gets the same as facts.
// Returns the ids of the blocks created at the top level, in order.
// As WriteBlockTree's `after`: before the parent's first child, which only Notion-Version
// 2026-03-11 can say (position {type: start}).
inline constexpr std::string_view kStartOfParent = "(start)";

Result<std::vector<std::string>> WriteBlockTree(client::Client& c, std::string_view parent,
                                                std::string_view after,
                                                const boost::json::array& blocks,
                                                const std::vector<std::string>* present = nullptr,
                                                TreeWriteReport* report = nullptr);

// A short description for messages: `paragraph "First words of its te…"`.
std::string DescribeBlock(const boost::json::object& block);

// A string member of an object, empty when absent.
std::string_view StringMember(const boost::json::object& o, std::string_view key);

}  // namespace quillet::content
