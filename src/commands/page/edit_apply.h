#pragma once
// Sending the writes of a page edit, one at a time, in order. Ctrl-C while they run lets the
// request in flight finish and then stops, as a failure does, so the page is never left with
// half of one write.
#include <cstddef>
#include <optional>
#include <string>

#include "client/client.h"
#include "content/block_diff.h"
#include "core/error.h"

namespace quillet::commands {

struct EditOutcome {
  std::size_t applied = 0;            // changes written, from the first
  std::optional<Error> failure;       // the error of change `applied`, if one failed
  bool interrupted = false;           // stopped by Ctrl-C before change `applied`
};

EditOutcome ApplyEditPlan(client::Client& c, const content::EditPlan& plan);

// One change of a plan, sent (the MCP server's update_page runs the plan's loop itself, with
// its own cancellation instead of Ctrl-C).
Result<void> ApplyEditChange(client::Client& c, const content::EditChange& change);

// Everything the plan writes, against the service's limits, so that a refusal cannot stop
// the edit halfway.
Result<void> CheckPlanLimits(const content::EditPlan& plan);

}  // namespace quillet::commands
