#include <algorithm>

#include "cli/completion.h"
#include "cli/tree.h"
#include "util/safe_text.h"

namespace quillet::cli {
namespace {

// Whether `value` can stand as a candidate: one line of the reply, and nothing a terminal
// acts on when the shell shows it (C0, DEL, C1 and bidirectional controls, bytes that are
// not UTF-8). A value with any of them could not be typed anyway.
bool IsPlainValue(std::string_view value) {
  return util::SafeText(value) == value && value.find('\t') == std::string_view::npos;
}

// One candidate line: `value`, and with descriptions a tab and the description's first line,
// its controls shown escaped (titles come from the service). Unfit values are left out.
void AddCandidate(std::string& out, std::string_view value, std::string_view desc,
                  bool descriptions) {
  if (!IsPlainValue(value)) return;
  out += value;
  if (descriptions && !desc.empty()) {
    out += '\t';
    // A description is one line of the reply.
    std::string shown = util::SafeText(desc.substr(0, desc.find('\n')));
    std::replace(shown.begin(), shown.end(), '\t', ' ');  // the tab ends the value alone
    out += shown;
  }
  out += '\n';
}

std::string Directive(int d) { return ":" + std::to_string(d) + "\n"; }

// The flag the last typed word leaves waiting for its value; null when there is none.
const FlagSpec* AwaitingValue(const Command& cmd, const std::vector<std::string>& args) {
  if (args.empty()) return nullptr;
  std::string_view last = args.back();
  if (last.find('=') != std::string_view::npos || last == "--") return nullptr;
  const FlagSpec* spec = nullptr;
  if (last.size() > 2 && last.starts_with("--"))
    spec = detail::LookupLong(cmd, last.substr(2)).spec;
  else if (last.size() >= 2 && last[0] == '-' && last[1] != '-') {
    // Within a cluster only the final letter can take a value.
    spec = detail::LookupShort(cmd, last.back()).spec;
    for (std::size_t k = 1; spec != nullptr && k + 1 < last.size(); ++k) {
      const FlagSpec* before = detail::LookupShort(cmd, last[k]).spec;
      if (before == nullptr || before->type != FlagType::kBool) spec = nullptr;
    }
  }
  return spec != nullptr && spec->type != FlagType::kBool ? spec : nullptr;
}

// The completer of a flag's values: the one registered by the command that declares the
// flag the command line means (its own flags shadow the persistent flags above it), else the
// values the flag accepts when it lists them; null when neither.
Completer FlagCompleter(const Command& cmd, std::string_view name) {
  for (const Command* c = &cmd; c != nullptr; c = c->parent()) {
    const FlagSpec* spec = c == &cmd ? c->flags.Find(name) : nullptr;
    if (spec == nullptr) spec = c->persistent_flags.Find(name);
    if (spec == nullptr) continue;
    if (auto it = c->flag_completers.find(name); it != c->flag_completers.end()) return it->second;
    if (spec->choices.empty()) return nullptr;
    std::vector<Candidate> values;
    for (const auto& v : spec->choices) values.push_back({v, ""});
    return FixedValues(std::move(values));
  }
  return nullptr;
}

// The reply of a completer: its candidates (those continuing the word, unless they replace
// it), each after `lead` (the "--flag=" the word began with).
std::string ValuesReply(const Completer& complete, const CompletionQuery& query,
                        std::string_view lead, bool descriptions) {
  Completions found = complete(query);
  std::string out;
  for (const auto& c : found.candidates)
    if (found.replace_word || std::string_view(c.value).starts_with(query.word))
      AddCandidate(out, std::string(lead) + c.value, c.description, descriptions);
  int directive = kDirectiveNoFileComp;
  if (found.no_space) directive |= kDirectiveNoSpace;
  if (found.replace_word) directive |= kDirectiveNoMatch;
  return out + Directive(directive);
}

}  // namespace

Completer FixedValues(std::vector<Candidate> values) {
  return [values = std::move(values)](const CompletionQuery&) { return Completions{values}; };
}

std::string CompletionReply(Command& root, const Context& ctx, std::vector<std::string> words,
                            bool descriptions) {
  std::string to_complete;
  if (!words.empty()) {
    to_complete = std::move(words.back());
    words.pop_back();
  }
  auto found = detail::Find(root, std::move(words));
  if (!found) return Directive(kDirectiveError);
  Command& cmd = *found->command;
  const auto& args = found->args;
  const bool after_dashes = std::find(args.begin(), args.end(), "--") != args.end();

  const std::vector<std::string> positionals = detail::PositionalWords(cmd, args);
  if (!after_dashes) {
    if (const FlagSpec* flag = AwaitingValue(cmd, args)) {
      const Completer complete = FlagCompleter(cmd, flag->name);
      if (!complete) return Directive(0);  // a file name, as far as we know
      return ValuesReply(complete, {ctx, positionals, to_complete}, "", descriptions);
    }
  }

  std::string out;
  if (!after_dashes && to_complete.starts_with('-')) {
    if (auto eq = to_complete.find('='); eq != std::string::npos) {
      // --flag=value: the value, written after the flag as typed.
      if (!to_complete.starts_with("--")) return Directive(0);
      const std::string name = to_complete.substr(2, eq - 2);
      const FlagSpec* flag = detail::LookupLong(cmd, name).spec;
      const Completer complete = flag != nullptr ? FlagCompleter(cmd, name) : nullptr;
      if (!complete) return Directive(0);
      return ValuesReply(complete, {ctx, positionals, std::string_view(to_complete).substr(eq + 1)},
                         to_complete.substr(0, eq + 1), descriptions);
    }
    auto flags = detail::LocalFlagsForDisplay(cmd);
    auto inherited = detail::InheritedFlagsForDisplay(cmd);
    flags.insert(flags.end(), inherited.begin(), inherited.end());
    std::sort(flags.begin(), flags.end(),
              [](const FlagSpec& a, const FlagSpec& b) { return a.name < b.name; });
    for (const auto& f : flags) {
      std::string long_form = "--" + f.name;
      if (long_form.starts_with(to_complete)) AddCandidate(out, long_form, f.usage, descriptions);
      if (f.shorthand != 0 && !to_complete.starts_with("--")) {
        std::string short_form = {'-', f.shorthand};
        if (short_form.starts_with(to_complete))
          AddCandidate(out, short_form, f.usage, descriptions);
      }
    }
    return out + Directive(kDirectiveNoFileComp);
  }

  // Subcommands are offered only where a subcommand can still stand.
  const bool has_positional = detail::FirstWord(cmd, args) != std::string::npos;
  if (!cmd.children().empty() && !has_positional) {
    std::vector<const Command*> listed;
    for (const auto& c : cmd.children())
      if ((detail::IsAvailable(*c) || detail::IsHelpCommand(*c)) &&
          c->Name().starts_with(to_complete))
        listed.push_back(c.get());
    std::sort(listed.begin(), listed.end(),
              [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
    for (const Command* c : listed) AddCandidate(out, c->Name(), c->short_help, descriptions);
    return out + Directive(kDirectiveNoFileComp);
  }
  if (cmd.run && cmd.args_completer)
    return ValuesReply(cmd.args_completer, {ctx, positionals, to_complete}, "", descriptions);
  // A group's extra words or a leaf's arguments: files only where something can run.
  return Directive(cmd.run ? 0 : kDirectiveNoFileComp);
}

}  // namespace quillet::cli
