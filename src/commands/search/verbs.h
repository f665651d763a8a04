#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

struct SearchOptions {
  std::vector<std::string> words;
  std::string type;
  std::int64_t limit = 0;
  std::string cursor;
  bool all = false;
};
Result<void> RunSearch(const SearchOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewSearchCmd(RunFn<SearchOptions> run = RunSearch);

}  // namespace quillet::commands
