#include "cli/tree.h"
#include "util/text.h"

namespace quillet::cli::detail {
namespace {

// Whether the word is a flag that takes the next word as its value ("--name value",
// "-x value"). Flags the command does not know are assumed to take one, so the word after
// them is not mistaken for a command name; the flag parser reports them afterwards.
bool ConsumesNext(const Command& cmd, std::string_view s) {
  if (s.find('=') != std::string_view::npos) return false;
  if (s.size() > 2 && s.starts_with("--")) {
    FlagRef f = LookupLong(cmd, s.substr(2));
    return f.spec == nullptr || f.spec->type != FlagType::kBool;
  }
  if (s.size() == 2 && s[0] == '-' && s[1] != '-') {
    FlagRef f = LookupShort(cmd, s[1]);
    return f.spec == nullptr || f.spec->type != FlagType::kBool;
  }
  return false;
}

}  // namespace

std::size_t FirstWord(const Command& cmd, const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--") break;
    if (ConsumesNext(cmd, s)) {
      ++i;
      continue;
    }
    if (!s.empty() && s[0] != '-') return i;
  }
  return std::string::npos;
}

std::vector<std::string> PositionalWords(const Command& cmd, const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--") {
      out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (ConsumesNext(cmd, s)) {
      ++i;
      continue;
    }
    if (s.empty() || s[0] != '-') out.push_back(s);
  }
  return out;
}

namespace {

Error UnknownCommand(const Command& group, const std::string& word) {
  std::string msg = "unknown command " + util::Quote(word) + " for " + util::Quote(group.Path());
  auto suggestions = SuggestionsFor(group, word);
  if (!suggestions.empty()) {
    msg += "\n\nDid you mean this?\n";
    for (const auto& s : suggestions) {
      msg += '\t';
      msg += s;
      msg += '\n';
    }
  }
  return Error(std::move(msg));
}

}  // namespace

Result<Found> Find(Command& root, std::vector<std::string> args) {
  Command* cmd = &root;
  for (;;) {
    EnsureDefaultFlags(*cmd);
    std::size_t i = FirstWord(*cmd, args);
    if (i == std::string::npos) break;
    Command* next = cmd->Child(args[i]);
    if (next == nullptr) {
      // The root and every group report a word that names none of their commands (a typo
      // must not pass for a request for help); below a runnable command it is an argument.
      if (!cmd->run && !cmd->children().empty())
        return std::unexpected(UnknownCommand(*cmd, args[i]));
      break;
    }
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    cmd = next;
  }
  return Found{cmd, std::move(args)};
}

}  // namespace quillet::cli::detail
