#pragma once
// Sending the writes of a page edit, one at a time, in order. Ctrl-C while they run lets the
// request in flight finish and then stops, as a failure does, so the page is never left with
// half of one write.
//
// Before a block is changed or deleted it is read again and compared with the block as the
// file was made from it (its content and its own last-edited time): the page's time has only
// minute precision, so someone else's edit of the same minute is seen only there. A block
// that changed stops the edit before anything is written to it.
//
// An insert goes in batches of at most 100 blocks, each after the last block the batch before
// created; when a later batch fails, what the earlier ones wrote stays and is reported, so
// that sending the same file again writes only the rest. A rename of the page reads its title
// again first, the same way.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "client/client.h"
#include "content/block_diff.h"
#include "core/error.h"

namespace quillet::commands {

struct EditOutcome {
  std::size_t applied = 0;            // changes written, from the first
  std::size_t partial = 0;            // blocks of change `applied` (an insert) written before it failed
  std::optional<Error> failure;       // the error of change `applied`, if one failed
  bool interrupted = false;           // stopped by Ctrl-C before change `applied`
  bool conflict = false;              // change `applied`'s block was edited by someone else
  // The reply of each change written: the block an update wrote, the page a rename wrote
  // (empty for the others, and when the reply could not be read).
  std::vector<boost::json::object> replies;
};

EditOutcome ApplyEditPlan(client::Client& c, const content::EditPlan& plan);

// One change of a plan, sent (the MCP server's update_page runs the plan's loop itself, with
// its own cancellation instead of Ctrl-C).
Result<void> ApplyEditChange(client::Client& c, const content::EditChange& change);

// Everything the plan writes, against the service's limits, so that a refusal cannot stop
// the edit halfway.
Result<void> CheckPlanLimits(const content::EditPlan& plan);

}  // namespace quillet::commands
