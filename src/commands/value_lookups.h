#pragma once
// What property values and filters need from the service, asked on first use and kept for
// the run: the integration's own user ("me") and the workspace's members by e-mail and by
// name (people, not bots; a name several members share names none of them).
#include "client/client.h"
#include "core/context.h"
#include "properties/filter.h"

namespace quillet::commands {

// Lookups through `client`, which must outlive them; "today" is the context's wall clock.
properties::FilterLookups ServiceLookups(client::Client& client, const Context& ctx);

}  // namespace quillet::commands
