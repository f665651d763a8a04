#pragma once
// The command framework: a tree of commands with flags, argument rules, generated help,
// suggestions and shell completion. It knows nothing of Notion.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/context.h"
#include "core/error.h"

namespace quillet::cli {

enum class FlagType { kBool, kString, kInt, kStringList };

class ParsedFlags;

// Where a flag's value goes: a member of one options struct, named by its type so that
// values land only in the struct the flag was declared for.
struct FlagBinding {
  std::type_index options = typeid(void);
  std::function<void(void* options, const ParsedFlags& flags)> store;
};

struct FlagSpec {
  std::string name;
  char shorthand = 0;  // 0: none
  FlagType type = FlagType::kBool;
  std::string default_value;  // text form: "false", "", "0", "100"; lists start empty
  std::string usage;
  FlagBinding binding;  // empty for the framework's own flags (help, version)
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

  // The same, each bound at declaration to the member of an options struct that receives
  // its value (the default when the flag is not given); see FillOptions.
  template <class Opts>
  FlagSet& Bool(std::string name, char shorthand, bool def, std::string usage, bool Opts::*field);
  template <class Opts>
  FlagSet& String(std::string name, char shorthand, std::string def, std::string usage,
                  std::string Opts::*field);
  template <class Opts>
  FlagSet& Int(std::string name, char shorthand, std::int64_t def, std::string usage,
               std::int64_t Opts::*field);
  // An int whose absence matters: the field is empty unless the flag was given.
  template <class Opts>
  FlagSet& Int(std::string name, char shorthand, std::int64_t def, std::string usage,
               std::optional<std::int64_t> Opts::*field);
  template <class Opts>
  FlagSet& StringList(std::string name, char shorthand, std::string usage,
                      std::vector<std::string> Opts::*field);

  const std::vector<FlagSpec>& specs() const { return specs_; }
  const FlagSpec* Find(std::string_view name) const;
  const FlagSpec* FindShorthand(char c) const;

 private:
  template <class Opts, class Store>
  FlagSet& BindLast(Store store);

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
  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* Lookup(std::string_view name) const;

 private:
  std::vector<Entry> entries_;
};

// Stores every parsed flag bound to `Opts` into `out`: the command's own flags into its
// options, the root's persistent flags into the global options.
template <class Opts>
void FillOptions(const ParsedFlags& flags, Opts& out) {
  for (const auto& e : flags.entries())
    if (e.spec->binding.store && e.spec->binding.options == typeid(Opts))
      e.spec->binding.store(&out, flags);
}

template <class Opts, class Store>
FlagSet& FlagSet::BindLast(Store store) {
  specs_.back().binding = {
      typeid(Opts), [store, name = specs_.back().name](void* options, const ParsedFlags& flags) {
        store(*static_cast<Opts*>(options), flags, name);
      }};
  return *this;
}

template <class Opts>
FlagSet& FlagSet::Bool(std::string name, char shorthand, bool def, std::string usage,
                       bool Opts::*field) {
  Bool(std::move(name), shorthand, def, std::move(usage));
  return BindLast<Opts>(
      [field](Opts& o, const ParsedFlags& f, const std::string& n) { o.*field = f.Bool(n); });
}

template <class Opts>
FlagSet& FlagSet::String(std::string name, char shorthand, std::string def, std::string usage,
                         std::string Opts::*field) {
  String(std::move(name), shorthand, std::move(def), std::move(usage));
  return BindLast<Opts>(
      [field](Opts& o, const ParsedFlags& f, const std::string& n) { o.*field = f.String(n); });
}

template <class Opts>
FlagSet& FlagSet::Int(std::string name, char shorthand, std::int64_t def, std::string usage,
                      std::int64_t Opts::*field) {
  Int(std::move(name), shorthand, def, std::move(usage));
  return BindLast<Opts>(
      [field](Opts& o, const ParsedFlags& f, const std::string& n) { o.*field = f.Int(n); });
}

template <class Opts>
FlagSet& FlagSet::Int(std::string name, char shorthand, std::int64_t def, std::string usage,
                      std::optional<std::int64_t> Opts::*field) {
  Int(std::move(name), shorthand, def, std::move(usage));
  return BindLast<Opts>([field](Opts& o, const ParsedFlags& f, const std::string& n) {
    o.*field = f.Changed(n) ? std::optional<std::int64_t>(f.Int(n)) : std::nullopt;
  });
}

template <class Opts>
FlagSet& FlagSet::StringList(std::string name, char shorthand, std::string usage,
                             std::vector<std::string> Opts::*field) {
  StringList(std::move(name), shorthand, std::move(usage));
  return BindLast<Opts>(
      [field](Opts& o, const ParsedFlags& f, const std::string& n) { o.*field = f.List(n); });
}

class Command;

// A text about the program as a whole that belongs to no single command (help_topics.h).
struct HelpTopic {
  std::string name;        // the word after `help`
  std::string short_help;  // one line for the root's list
  std::string text;        // printed as it stands
};

struct Invocation {
  const Context& ctx;
  Command& command;
  std::vector<std::string> args;
  ParsedFlags flags;
};

using Handler = std::function<Result<void>(Invocation&)>;

// Shell completion of values (completion.h): what a command offers for a flag's value or a
// positional argument.
struct Candidate {
  std::string value;
  std::string description;
};
struct Completions {
  std::vector<Candidate> candidates;
  bool no_space = false;  // the value goes on (a property name before its "=")
  // The candidates are not continuations of the typed word (IDs found by a title): the
  // shell must offer them as they are, not filter them by the word.
  bool replace_word = false;
};
struct CompletionQuery {
  const Context& ctx;
  const std::vector<std::string>& args;  // the positional arguments before the word
  std::string_view word;                 // the start of the value being completed
};
using Completer = std::function<Completions(const CompletionQuery&)>;

class Command {
 public:
  std::string use;  // "view <page-id|url>": the name, then an argument description
  std::string short_help;
  std::string long_help;  // examples at its end, under "Examples:"
  ArgRule args = ArgRule::Any();
  FlagSet flags;             // local flags
  FlagSet persistent_flags;  // valid on this command and every command below it
  Handler run;               // empty for groups
  // Root only: runs every handler, given its invocation, so that the program can prepare
  // the run's output from the global flags (colour, paging) around it.
  std::function<Result<void>(Invocation&, const Handler&)> run_wrapper;
  bool hidden = false;
  // It prompts, hands the terminal to another program or speaks a protocol there: its
  // output is never held back by a pager.
  bool never_paged = false;
  // The values of the root's --format that this command's output has (empty: the program's
  // default set); the others are refused before the command runs.
  std::vector<std::string> formats;
  std::string version;  // root only: enables -v/--version
  // Root only: the lines printed after the version line, made when they are printed.
  std::string (*version_details)() = nullptr;
  // The Use line in help gets no " [flags]" (the completion script commands).
  bool disable_flags_in_use_line = false;
  // The handler receives every word after the command's name untouched, flags included
  // (the completion request, whose words are the user's half-typed command line).
  bool disable_flag_parsing = false;
  // Completion of flag values, by the long name of a flag this command declares, and of
  // its positional arguments.
  std::map<std::string, Completer, std::less<>> flag_completers;
  Completer args_completer;
  // Root only: the help topics (see help_topics.h).
  std::vector<HelpTopic> help_topics;

  using Factory = std::unique_ptr<Command> (*)();

  std::string Name() const;
  std::string Path() const;  // "quillet page view"
  Command* parent() const { return parent_; }
  // Every child, in the order added (children declared by name are made here).
  const std::vector<std::unique_ptr<Command>>& children() const;
  // The child called `name`, made if it was declared by name; only that one is made.
  Command* Child(std::string_view name) const;
  Command& Add(std::unique_ptr<Command> child);
  // A child made by `make` the first time it is needed: a run builds only the commands on
  // its path, not the whole tree, which start-up would otherwise pay for in every run.
  // The made command must be called `name`.
  void Add(std::string name, Factory make);
  Command& root();

 private:
  Command* Make(std::size_t index) const;

  Command* parent_ = nullptr;
  // Children not made yet are null here, with their name and factory at the same index.
  mutable std::vector<std::unique_ptr<Command>> children_;
  struct Declared {
    std::string name;
    Factory make = nullptr;
  };
  std::vector<Declared> declared_;
  mutable std::size_t unmade_ = 0;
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

// The form of the command line that runs a command ("quillet page view <page-id|url> [flags]").
std::string UseLine(const Command& cmd);

// The lines that follow a usage error: the command's usage line and where its help is.
std::string UsageHint(const Command& cmd);

}  // namespace quillet::cli
