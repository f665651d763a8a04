#pragma once
#include <memory>
#include <string>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// The lines --version prints after "quillet version …": the libcurl release and the
// Notion-Version the program sends.
std::string VersionDetails();

// `quillet version`: the same text as --version.
struct VersionOptions {};
Result<void> RunVersion(const VersionOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewVersionCmd(RunFn<VersionOptions> run = RunVersion);

}  // namespace quillet::commands
