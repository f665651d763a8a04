#pragma once
// How a command hands its parsed command line to its run function: flags bound to members
// of the command's options struct at declaration, positional arguments to members named
// here, and a Session for the rest. Tests pass a run function of their own to see the
// options a command line gives.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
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

// Commands that print tables, and those that also print Markdown: their --format values.
inline const std::vector<std::string> kTableFormats = {"table", "text", "json", "ndjson"};
inline const std::vector<std::string> kMarkdownFormats = {"text", "md", "json", "ndjson"};

// --format must name a form the command has (cli::Command::formats; by default text and
// the JSON forms): `search -f md` would otherwise print a table as if asked for it.
Result<void> CheckFormat(const cli::Command& cmd, const std::string& format);

// Runs `attempt`; when it meets a database of several data sources under the default
// Notion-Version before it wrote anything, notes it on stderr and runs it once more under
// 2026-03-11. A version the user chose is kept: the error then says how to choose another.
Result<void> RunThroughDataSourceDoor(Session& session,
                                      const std::function<Result<void>()>& attempt);

// Makes `cmd` run `run`. Call after the flags are declared: every local flag must be bound
// to `Opts`, so that no run function can miss a flag or read one that does not exist.
template <class Opts>
void SetRun(cli::Command& cmd, RunFn<Opts> run, Positionals<Opts> args = {}) {
  for (const auto& spec : cmd.flags.specs())
    if (spec.binding.options != typeid(Opts))
      throw std::logic_error(cmd.Path() + ": flag --" + spec.name + " is not bound");
  // Setters are made only for the members given, so nothing writes through a null member.
  std::vector<std::function<void(Opts&, std::string)>> each;
  for (auto m : args.each) each.push_back([m](Opts& o, std::string v) { o.*m = std::move(v); });
  std::function<void(Opts&, std::string)> optional;
  if (args.optional != nullptr)
    optional = [m = args.optional](Opts& o, std::string v) { o.*m = std::move(v); };
  std::function<void(Opts&, std::vector<std::string>)> rest;
  if (args.rest != nullptr)
    rest = [m = args.rest](Opts& o, std::vector<std::string> v) { o.*m = std::move(v); };
  cmd.run = [run = std::move(run), each = std::move(each), optional = std::move(optional),
             rest = std::move(rest)](cli::Invocation& inv) -> Result<void> {
    Opts opts;
    cli::FillOptions(inv.flags, opts);
    std::size_t i = 0;
    for (; i < each.size() && i < inv.args.size(); ++i) each[i](opts, inv.args[i]);
    if (optional && i < inv.args.size()) optional(opts, inv.args[i++]);
    if (rest)
      rest(opts, std::vector<std::string>(inv.args.begin() + static_cast<std::ptrdiff_t>(i),
                                          inv.args.end()));
    Session session(inv.ctx, ParseGlobals(inv.flags));
    // --jq implies JSON whatever --format says.
    if (session.globals().jq_program.empty()) {
      if (auto format = CheckFormat(inv.command, session.globals().output_format); !format)
        return format;
    }
    if (auto started = session.Start(); !started) return started;
    return RunThroughDataSourceDoor(session, [&] { return run(opts, session); });
  };
}

}  // namespace quillet::commands
