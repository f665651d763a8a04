#pragma once
// Handing a page or database to the user's browser through the system's URL opener.
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// The web address for an `open` argument: a link on the service's domains as typed, else the
// web application's origin, "/" and the resolved ID without dashes.
std::string BrowserURL(const Context& ctx, std::string_view arg);

// Starts "xdg-open" (looked up on the run's PATH) with `url` as its only argument and the
// run's environment, without a shell and without waiting for it.
Result<void> openURL(const Context& ctx, std::string_view url);

}  // namespace quillet::commands
