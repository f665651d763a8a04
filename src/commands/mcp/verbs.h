#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// quillet mcp: the Model Context Protocol server over standard input and output.
struct McpOptions {
  bool read_only = false;  // --read-only
  std::string tools;       // --tools a,b,c
};
Result<void> RunMcp(const McpOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewMcpCmd(RunFn<McpOptions> run = RunMcp);

}  // namespace quillet::commands
