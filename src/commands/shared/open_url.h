#pragma once
// Handing a page or database to the user's browser through the system's URL opener.
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// The web address for an `open` argument: a link on the service's domains as typed, else the
// web application's origin, "/" and the resolved ID without dashes.
// Fails, before anything is opened, for an argument that is neither an ID nor a link.
Result<std::string> BrowserURL(const Context& ctx, std::string_view arg);

// Starts "xdg-open" (looked up on the run's PATH) with `url` as its only argument and the
// run's environment, without a shell and without waiting for it.
Result<void> OpenURL(const Context& ctx, std::string_view url);

// `page open` and `db open`: the link printed (`print_only`, or when no opener exists, which
// then fails with a hint to --print) or handed to the opener.
Result<void> OpenOrPrint(const Context& ctx, std::string_view url, bool print_only);

}  // namespace quillet::commands
