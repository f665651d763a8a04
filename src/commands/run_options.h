#pragma once
// How a command hands its parsed command line to its run function: flags bound to members
// of the command's options struct at declaration, positional arguments to members named
// here, and a Session for the rest. Tests pass a run function of their own to see the
// options a command line gives.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/command.h"
#include "commands/session.h"
#include "core/error.h"

namespace quillet::commands {

template <class Opts>
using RunFn = std::function<Result<void>(const Opts&, Session&)>;

// Positional arguments in order; those not given stay empty (the argument rule has already
// checked the count). `optional` receives the next one when there is one, where an empty
// argument differs from none; `rest` receives whatever follows.
template <class Opts>
struct Positionals {
  std::vector<std::string Opts::*> each;
  std::optional<std::string> Opts::*optional = nullptr;
  std::vector<std::string> Opts::*rest = nullptr;
};

// The global options of a run: the root's persistent flags.
inline GlobalOptions ParseGlobals(const cli::ParsedFlags& flags) {
  GlobalOptions globals;
  cli::FillOptions(flags, globals);
  return globals;
}

// Makes `cmd` run `run`. Call after the flags are declared: every local flag must be bound
// to `Opts`, so that no run function can miss a flag or read one that does not exist.
template <class Opts>
void SetRun(cli::Command& cmd, RunFn<Opts> run, Positionals<Opts> args = {}) {
  for (const auto& spec : cmd.flags.specs())
    if (spec.binding.options != typeid(Opts))
      throw std::logic_error(cmd.Path() + ": flag --" + spec.name + " is not bound");
  cmd.run = [run = std::move(run), args = std::move(args)](cli::Invocation& inv) -> Result<void> {
    Opts opts;
    cli::FillOptions(inv.flags, opts);
    if constexpr (!std::is_empty_v<Opts>) {
      std::size_t i = 0;
      for (; i < args.each.size() && i < inv.args.size(); ++i) opts.*(args.each[i]) = inv.args[i];
      if (args.optional != nullptr && i < inv.args.size()) opts.*(args.optional) = inv.args[i++];
      if (args.rest != nullptr)
        opts.*(args.rest) = std::vector<std::string>(
            inv.args.begin() + static_cast<std::ptrdiff_t>(i), inv.args.end());
    }
    Session session(inv.ctx, ParseGlobals(inv.flags));
    return run(opts, session);
  };
}

}  // namespace quillet::commands
