#pragma once
// The write of one change of a page edit's plan (page edit's loop and the MCP server's
// update_page both send a plan a change at a time, each with its own way of stopping).
//
// Before a block is changed or deleted it is read again and compared with the block as the
// file was made from it (its content and its own last-edited time): the page's time has only
// minute precision, so someone else's edit of the same minute is seen only there. A block
// that changed stops the edit before anything is written to it. A rename of the page reads
// its title again first, the same way.
//
// An insert goes in batches of at most 100 blocks, each after the last block the batch before
// created; when a later batch fails, what the earlier ones wrote stays and is reported, so
// that sending the same file again writes only the rest.
#include <cstddef>

#include <boost/json/object.hpp>

#include "client/client.h"
#include "content/block_diff.h"
#include "core/error.h"

namespace quillet::content {

// What one change's write left, beside its result.
struct ChangeWrite {
  std::size_t written = 0;  // blocks of an insert written (when it failed: before it failed)
  bool conflict = false;    // the block or title was edited by someone else; nothing written
  // The reply: the block an update wrote, the page a rename wrote (empty for the others, and
  // when the reply could not be read).
  boost::json::object reply;
};

Result<void> ApplyEditChange(client::Client& c, const EditChange& change, ChangeWrite& write);
Result<void> ApplyEditChange(client::Client& c, const EditChange& change);

// Everything the plan writes, against the service's limits, so that a refusal cannot stop
// the edit halfway.
Result<void> CheckPlanLimits(const EditPlan& plan);

}  // namespace quillet::content
