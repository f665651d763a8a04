#pragma once
// Sending the writes of a page edit, one at a time, in order (each change's write, with its
// re-read check and batched insert, is content::ApplyEditChange). Ctrl-C while they run lets
// the request in flight finish and then stops, as a failure does, so the page is never left
// with half of one write.
#include <cstddef>
#include <optional>
#include <vector>

#include <boost/json/object.hpp>

#include "client/client.h"
#include "content/block_diff.h"
#include "core/error.h"

namespace quillet::commands {

struct EditOutcome {
  std::size_t applied = 0;       // changes written, from the first
  std::size_t partial = 0;       // blocks of change `applied` (an insert) written before it failed
  std::optional<Error> failure;  // the error of change `applied`, if one failed
  bool interrupted = false;      // stopped by Ctrl-C before change `applied`
  bool conflict = false;         // change `applied`'s block was edited by someone else
  // The reply of each change written: the block an update wrote, the page a rename wrote
  // (empty for the others, and when the reply could not be read).
  std::vector<boost::json::object> replies;
};

EditOutcome ApplyEditPlan(client::Client& c, const content::EditPlan& plan);

}  // namespace quillet::commands
