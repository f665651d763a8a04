#pragma once
// A seam inside Save, for tests: it runs once the temporary file is complete, just before it
// is synced and replaces the real file. A failure returned here aborts the save the way a crash or
// a full disk would at that point.
#include <string>

#include "core/error.h"

namespace quillet::config::internal {

using BeforeRenameHook = Result<void> (*)(const std::string& temp_path);
extern BeforeRenameHook before_rename;

}  // namespace quillet::config::internal
