#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

struct ApiOptions {
  std::string method;
  std::string path;
  std::string body;
};
Result<void> RunApi(const ApiOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewApiCmd(RunFn<ApiOptions> run = RunApi);

}  // namespace quillet::commands
