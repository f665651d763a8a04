#pragma once
// page delete and page restore: one PATCH of `archived`, twins in all but wording.
#include "cli/command.h"

namespace quillet::commands {

Result<void> setArchived(cli::Invocation& inv, bool archived);

}  // namespace quillet::commands
