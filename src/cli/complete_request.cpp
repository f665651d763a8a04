#include <algorithm>

#include "cli/completion.h"
#include "cli/tree.h"

namespace quillet::cli {
namespace {

void AddCandidate(std::string& out, std::string_view value, std::string_view desc,
                  bool descriptions) {
  out += value;
  if (descriptions && !desc.empty()) {
    out += '\t';
    // A description is one line of the reply.
    auto nl = desc.find('\n');
    out += desc.substr(0, nl);
  }
  out += '\n';
}

std::string Directive(int d) { return ":" + std::to_string(d) + "\n"; }

// Whether the last typed word is a flag waiting for its value.
bool AwaitsValue(const Command& cmd, const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::string_view last = args.back();
  if (last.find('=') != std::string_view::npos || last == "--") return false;
  const FlagSpec* spec = nullptr;
  if (last.size() > 2 && last.starts_with("--")) spec = detail::LookupLong(cmd, last.substr(2)).spec;
  else if (last.size() >= 2 && last[0] == '-' && last[1] != '-') {
    // Within a cluster only the final letter can take a value.
    spec = detail::LookupShort(cmd, last.back()).spec;
    for (std::size_t k = 1; spec != nullptr && k + 1 < last.size(); ++k) {
      const FlagSpec* before = detail::LookupShort(cmd, last[k]).spec;
      if (before == nullptr || before->type != FlagType::kBool) spec = nullptr;
    }
  }
  return spec != nullptr && spec->type != FlagType::kBool;
}

}  // namespace

std::string CompletionReply(Command& root, std::vector<std::string> words, bool descriptions) {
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

  if (!after_dashes && AwaitsValue(cmd, args)) return Directive(0);

  std::string out;
  if (!after_dashes && to_complete.starts_with('-')) {
    if (to_complete.find('=') != std::string::npos) return Directive(0);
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
  // A group's extra words or a leaf's arguments: files only where something can run.
  return Directive(cmd.run ? 0 : kDirectiveNoFileComp);
}

}  // namespace quillet::cli
