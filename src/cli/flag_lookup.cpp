#include <algorithm>

#include "cli/tree.h"

namespace quillet::cli::detail {
namespace {

void AddUnique(std::vector<FlagSpec>& out, const FlagSpec& spec) {
  for (const auto& s : out)
    if (s.name == spec.name) return;
  out.push_back(spec);
}

bool ShorthandFree(const Command& cmd, char c) {
  return cmd.flags.FindShorthand(c) == nullptr && cmd.persistent_flags.FindShorthand(c) == nullptr;
}

bool Declares(const Command& cmd, std::string_view name) {
  return cmd.flags.Find(name) != nullptr || cmd.persistent_flags.Find(name) != nullptr;
}

void SortByName(std::vector<FlagSpec>& specs) {
  std::sort(specs.begin(), specs.end(),
            [](const FlagSpec& a, const FlagSpec& b) { return a.name < b.name; });
}

}  // namespace

// Calling this again adds nothing, because Declares then finds the names; Find and ParseFlags both
// call it on the same command. A command that already uses -h for something else still gets
// --help, only without a shorthand.
void EnsureDefaultFlags(Command& cmd) {
  if (!Declares(cmd, "help"))
    cmd.flags.Bool("help", ShorthandFree(cmd, 'h') ? 'h' : 0, false, "help for " + cmd.Name());
  if (!cmd.version.empty() && !Declares(cmd, "version"))
    cmd.flags.Bool("version", ShorthandFree(cmd, 'v') ? 'v' : 0, false,
                   "version for " + cmd.Name());
}

std::vector<FlagSpec> LocalFlagsForDisplay(const Command& cmd) {
  std::vector<FlagSpec> out;
  for (const auto& s : cmd.flags.specs()) AddUnique(out, s);
  for (const auto& s : cmd.persistent_flags.specs()) AddUnique(out, s);
  if (!Declares(cmd, "help"))
    out.push_back({"help",
                   ShorthandFree(cmd, 'h') ? 'h' : '\0',
                   FlagType::kBool,
                   "false",
                   "help for " + cmd.Name(),
                   {},
                   {},
                   {},
                   {}});
  if (!cmd.version.empty() && !Declares(cmd, "version"))
    out.push_back({"version",
                   ShorthandFree(cmd, 'v') ? 'v' : '\0',
                   FlagType::kBool,
                   "false",
                   "version for " + cmd.Name(),
                   {},
                   {},
                   {},
                   {}});
  SortByName(out);
  return out;
}

std::vector<FlagSpec> InheritedFlagsForDisplay(const Command& cmd) {
  std::vector<FlagSpec> out;
  // Going upward with AddUnique keeps the nearest ancestor's flag when two share a name, which is
  // the one LookupLong would return.
  for (const Command* p = cmd.parent(); p != nullptr; p = p->parent())
    for (const auto& s : p->persistent_flags.specs())
      if (!Declares(cmd, s.name)) AddUnique(out, s);
  SortByName(out);
  return out;
}

FlagRef LookupLong(const Command& cmd, std::string_view name) {
  if (const FlagSpec* s = cmd.flags.Find(name)) return {s, true};
  if (const FlagSpec* s = cmd.persistent_flags.Find(name)) return {s, true};
  for (const Command* p = cmd.parent(); p != nullptr; p = p->parent())
    if (const FlagSpec* s = p->persistent_flags.Find(name)) return {s, false};
  return {};
}

FlagRef LookupShort(const Command& cmd, char c) {
  if (const FlagSpec* s = cmd.flags.FindShorthand(c)) return {s, true};
  if (const FlagSpec* s = cmd.persistent_flags.FindShorthand(c)) return {s, true};
  for (const Command* p = cmd.parent(); p != nullptr; p = p->parent()) {
    const FlagSpec* s = p->persistent_flags.FindShorthand(c);
    // An inherited flag whose name the command redeclares is gone entirely, shorthand too
    // (db export's own --format has no -f).
    if (s != nullptr && LookupLong(cmd, s->name).spec == s) return {s, false};
  }
  return {};
}

bool IsHelpCommand(const Command& cmd) {
  return cmd.parent() != nullptr && cmd.parent()->parent() == nullptr && cmd.Name() == "help";
}

bool HasAvailableChildren(const Command& cmd) {
  for (const auto& c : cmd.children())
    if (IsAvailable(*c)) return true;
  return false;
}

// Calls itself through HasAvailableChildren, so a group with nothing to run counts as soon as one
// descendant can be reached and run. A hidden command takes its whole subtree out of that search.
bool IsAvailable(const Command& cmd) {
  if (cmd.hidden || IsHelpCommand(cmd)) return false;
  return static_cast<bool>(cmd.run) || HasAvailableChildren(cmd);
}

}  // namespace quillet::cli::detail
