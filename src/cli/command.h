#pragma once
// The command framework: a tree of commands with flags, argument rules, generated help,
// suggestions and shell completion. It knows nothing of Notion.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/error.h"

namespace quillet::cli {

enum class FlagType { kBool, kString, kInt, kStringList };

struct FlagSpec {
  std::string name;
  char shorthand = 0;  // 0: none
  FlagType type = FlagType::kBool;
  std::string default_value;  // text form: "false", "", "0", "100"; lists start empty
  std::string usage;
  // A string flag's accepted values, matched in any letter case and kept as listed here;
  // `aliases` are accepted too but not listed in the error. Empty: any value.
  std::vector<std::string> choices;
  std::vector<std::string> aliases;
  // An int flag's smallest accepted value.
  std::optional<std::int64_t> min;
};

// A command's flag declarations, local or persistent.
class FlagSet {
 public:
  FlagSet& Bool(std::string name, char shorthand, bool def, std::string usage);
  FlagSet& String(std::string name, char shorthand, std::string def, std::string usage);
  FlagSet& Int(std::string name, char shorthand, std::int64_t def, std::string usage);
  // One value per occurrence; never split at commas.
  FlagSet& StringList(std::string name, char shorthand, std::string usage);
  // Restrict the flag declared last: to one of `choices` (or an alias), or to at least `min`.
  // A value outside is a flag error, so it fails before the command runs.
  FlagSet& OneOf(std::vector<std::string> choices, std::vector<std::string> aliases = {});
  FlagSet& AtLeast(std::int64_t min);

  const std::vector<FlagSpec>& specs() const { return specs_; }
  const FlagSpec* Find(std::string_view name) const;
  const FlagSpec* FindShorthand(char c) const;

 private:
  std::vector<FlagSpec> specs_;
};

// Positional-argument rule with the fixed messages of the parser.
class ArgRule {
 public:
  static ArgRule Any() { return ArgRule(Kind::kAny, 0, 0); }
  static ArgRule Exactly(int n) { return ArgRule(Kind::kExactly, n, n); }
  static ArgRule AtLeast(int n) { return ArgRule(Kind::kAtLeast, n, 0); }
  static ArgRule AtMost(int n) { return ArgRule(Kind::kAtMost, 0, n); }
  static ArgRule Between(int min, int max) { return ArgRule(Kind::kBetween, min, max); }

  Result<void> Check(std::size_t received) const;

 private:
  enum class Kind { kAny, kExactly, kAtLeast, kAtMost, kBetween };
  ArgRule(Kind k, int a, int b) : kind_(k), min_(a), max_(b) {}
  Kind kind_;
  int min_;
  int max_;
};

// Flag values after parsing: the command's local flags and the root's persistent ones.
// A local flag shadows a persistent flag of the same name (db export's --format).
class ParsedFlags {
 public:
  std::string String(std::string_view name) const;
  std::int64_t Int(std::string_view name) const;
  bool Bool(std::string_view name) const;
  std::vector<std::string> List(std::string_view name) const;
  // Whether the flag was given on the command line.
  bool Changed(std::string_view name) const;
  // Whether `name` was declared by the command itself (not inherited from the root).
  bool IsLocal(std::string_view name) const;

  // Used by the parser.
  struct Entry {
    const FlagSpec* spec;
    bool local;
    bool changed = false;
    std::vector<std::string> values;  // last one wins for scalars
  };
  std::vector<Entry>& entries() { return entries_; }
  const Entry* Lookup(std::string_view name) const;

 private:
  std::vector<Entry> entries_;
};

class Command;

struct Invocation {
  const Context& ctx;
  Command& command;
  std::vector<std::string> args;
  ParsedFlags flags;
};

using Handler = std::function<Result<void>(Invocation&)>;

class Command {
 public:
  std::string use;         // "view <page-id|url>": the name, then an argument description
  std::string short_help;
  std::string long_help;   // examples at its end, under "Examples:"
  ArgRule args = ArgRule::Any();
  FlagSet flags;             // local flags
  FlagSet persistent_flags;  // valid on this command and every command below it
  Handler run;               // empty for groups
  bool hidden = false;
  std::string version;       // root only: enables -v/--version
  // The Use line in help gets no " [flags]" (the completion script commands).
  bool disable_flags_in_use_line = false;
  // The handler receives every word after the command's name untouched, flags included
  // (the completion request, whose words are the user's half-typed command line).
  bool disable_flag_parsing = false;

  std::string Name() const;
  std::string Path() const;  // "quillet page view"
  Command* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Command>>& children() const { return children_; }
  Command* Child(std::string_view name) const;
  Command& Add(std::unique_ptr<Command> child);
  Command& root();

 private:
  Command* parent_ = nullptr;
  std::vector<std::unique_ptr<Command>> children_;
};

// Adds the `help` and `completion` commands and the hidden completion-request command.
void AddBuiltinCommands(Command& root);

// What a failed run was about: the command the command line reached, and whether the
// command line itself was at fault (a flag or argument error), so that its usage helps.
struct RunFailure {
  const Command* command = nullptr;
  bool usage = false;
};

// Runs one command line (without the program name) against the tree. Help, version and
// completion output go to ctx.Out(); errors are returned, never printed. `failure`, when
// given, says what a failed run was about.
Result<void> Run(Command& root, const std::vector<std::string>& args, const Context& ctx,
                 RunFailure* failure = nullptr);

// The help text of a command, exactly as `--help` prints it.
std::string HelpText(const Command& cmd);

// The lines that follow a usage error: the command's usage line and where its help is.
std::string UsageHint(const Command& cmd);

}  // namespace quillet::cli
