#pragma once
#include <memory>
#include <string>

#include "cli/command.h"

namespace quillet::commands {

// The lines --version prints after "quillet version …": the libcurl release and the
// Notion-Version the program sends.
std::string VersionDetails();

// `quillet version`: the same text as --version.
std::unique_ptr<cli::Command> NewVersionCmd();

}  // namespace quillet::commands
