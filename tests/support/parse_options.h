#pragma once
// Parses a command line for one command, with the root's global flags, and captures the
// options its run function would get: no service, no token, nothing sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "commands/root.h"
#include "commands/run_options.h"
#include "support/stream_context.h"

namespace quillet::testing {

template <class Opts>
struct ParsedOptions {
  bool ran = false;  // false: the command line was refused (see error)
  Opts opts{};
  commands::GlobalOptions globals;
  std::string error;
};

// `args` are the words after the command's name.
template <class Opts>
ParsedOptions<Opts> ParseOptions(std::unique_ptr<cli::Command> (*make)(commands::RunFn<Opts>),
                                 std::vector<std::string> args) {
  ParsedOptions<Opts> parsed;
  cli::Command root;
  root.use = "quillet";
  root.persistent_flags = NewRootCmd()->persistent_flags;
  cli::Command& cmd = root.Add(make([&](const Opts& opts, commands::Session& s) -> Result<void> {
    parsed.ran = true;
    parsed.opts = opts;
    parsed.globals = s.globals();
    return {};
  }));
  args.insert(args.begin(), cmd.Name());
  StreamContext streams;
  if (auto r = cli::Run(root, args, streams.ctx); !r) parsed.error = r.error().message();
  return parsed;
}

// ParseOptions for a command line that must be accepted.
template <class Opts>
ParsedOptions<Opts> MustParse(std::unique_ptr<cli::Command> (*make)(commands::RunFn<Opts>),
                              std::vector<std::string> args) {
  auto parsed = ParseOptions(make, std::move(args));
  if (!parsed.ran) ADD_FAILURE() << "refused: " << parsed.error;
  return parsed;
}

}  // namespace quillet::testing
