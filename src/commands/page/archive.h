#pragma once
// page delete and page restore: one PATCH of `archived`, twins in all but wording.
#include <string>

#include "commands/session.h"

namespace quillet::commands {

Result<void> SetArchived(Session& s, const std::string& page, bool archived);

}  // namespace quillet::commands
