#pragma once
// Internals shared by the runner, help, suggestions and completion: which flags a command
// accepts, how the command named by a command line is found, and how flags are parsed.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace quillet::cli::detail {

// Adds -h/--help to a command (and -v/--version to one with a version) unless it already
// declares them. Idempotent; called on the commands a run passes through.
void EnsureDefaultFlags(Command& cmd);

// The flags shown under "Flags:" (the command's own, persistent ones included, plus the
// default help and version flags) and under "Global Flags:" (ancestors' persistent flags
// not shadowed by name). Both without mutating the tree, sorted by name.
std::vector<FlagSpec> LocalFlagsForDisplay(const Command& cmd);
std::vector<FlagSpec> InheritedFlagsForDisplay(const Command& cmd);

// A flag the command accepts by long name or shorthand: own flags first, then the
// persistent flags of the command and its ancestors, nearest first.
struct FlagRef {
  const FlagSpec* spec = nullptr;
  bool local = false;
};
FlagRef LookupLong(const Command& cmd, std::string_view name);
FlagRef LookupShort(const Command& cmd, char c);

// Listed in help and offered as a suggestion or completion: not hidden, not the help
// command, and either runnable or holding such commands.
bool IsAvailable(const Command& cmd);
bool IsHelpCommand(const Command& cmd);
bool HasAvailableChildren(const Command& cmd);

struct Found {
  Command* command;
  std::vector<std::string> args;  // the command line without the names of the path
};
// Descends from the root by exact names, skipping flags and their values. An unknown word
// at the root or after a group fails with the suggestion block.
Result<Found> Find(Command& root, std::vector<std::string> args);

// Index in `args` of the first word that is neither a flag nor a flag's value (npos: none).
std::size_t FirstWord(const Command& cmd, const std::vector<std::string>& args);

// The words of `args` that are neither flags nor flags' values, up to "--" (and every word
// after it).
std::vector<std::string> PositionalWords(const Command& cmd, const std::vector<std::string>& args);

// Parses `args` against the flags `cmd` accepts; fills `flags` and returns the positionals.
Result<std::vector<std::string>> ParseFlags(Command& cmd, const std::vector<std::string>& args,
                                            ParsedFlags& flags);

// The parts of a flag's help line: its value's name ("string", or a `name` in backquotes in
// the usage, which then reads without them) and " (default …)" when the default is worth
// saying and the usage does not say it already.
void FlagValueAndUsage(const FlagSpec& spec, std::string& varname, std::string& usage);
std::string FlagDefaultSuffix(const FlagSpec& spec);

// Children of the root or a group whose names are near `word` ("Did you mean this?").
std::vector<std::string> SuggestionsFor(const Command& group, std::string_view word);

// The name of the flag `cmd` accepts that is nearest to the unknown `name` (at most two
// edits, or a name it begins), empty when none is near.
std::string NearestFlag(const Command& cmd, std::string_view name);

}  // namespace quillet::cli::detail
