#include <algorithm>

#include "cli/help_topics.h"
#include "cli/tree.h"
#include "util/text.h"

namespace quillet::cli {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

const char* TypeWord(FlagType t) {
  switch (t) {
    case FlagType::kBool: return "";
    case FlagType::kString: return "string";
    case FlagType::kInt: return "int";
    case FlagType::kStringList: return "stringArray";
  }
  return "";
}

// A name in backquotes inside the usage replaces the type word ("--file `path`").
void UnquoteUsage(const FlagSpec& spec, std::string& varname, std::string& usage) {
  usage = spec.usage;
  varname = TypeWord(spec.type);
  auto open = usage.find('`');
  if (open == std::string::npos) return;
  auto close = usage.find('`', open + 1);
  if (close == std::string::npos) return;
  // The name has to be copied out before usage is overwritten. With "write to `path`" varname
  // becomes "path" and usage "write to path".
  varname = usage.substr(open + 1, close - open - 1);
  usage = usage.substr(0, open) + varname + usage.substr(close + 1);
}

std::string DefaultSuffix(const FlagSpec& spec) {
  // A usage that already names its default says it once.
  if (spec.usage.find("(default") != std::string::npos) return "";
  switch (spec.type) {
    case FlagType::kBool:
      return spec.default_value == "false" || spec.default_value.empty() ? "" : " (default true)";
    case FlagType::kString:
      return spec.default_value.empty() ? "" : " (default " + util::Quote(spec.default_value) + ")";
    case FlagType::kInt:
      return spec.default_value == "0" || spec.default_value.empty()
                 ? ""
                 : " (default " + spec.default_value + ")";
    case FlagType::kStringList: return "";
  }
  return "";
}

// One line per flag with the usage column aligned across the block.
std::string FlagUsages(const std::vector<FlagSpec>& specs) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t widest = 0;
  for (const auto& spec : specs) {
    std::string left = spec.shorthand != 0
                           ? std::string("  -") + spec.shorthand + ", --" + spec.name
                           : "      --" + spec.name;
    std::string varname, usage;
    UnquoteUsage(spec, varname, usage);
    if (!varname.empty()) left += " " + varname;
    widest = std::max(widest, left.size());
    lines.emplace_back(std::move(left), usage + DefaultSuffix(spec));
  }
  std::string out;
  const std::string continuation = "\n" + std::string(widest + 3, ' ');
  for (const auto& [left, usage] : lines) {
    out += left;
    out.append(widest - left.size() + 3, ' ');
    // Continuation lines of a multi-line usage stay in the usage column.
    for (char c : usage) {
      if (c == '\n')
        out += continuation;
      else
        out += c;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

std::string UseLine(const Command& cmd) {
  // The parent's path goes in front because use begins with the command's own word: "view <id>"
  // below "app page" gives "app page view <id> [flags]".
  std::string line = cmd.parent() != nullptr ? cmd.parent()->Path() + " " + cmd.use : cmd.use;
  if (!cmd.disable_flags_in_use_line && line.find("[flags]") == std::string::npos)
    line += " [flags]";
  return line;
}

namespace detail {
void FlagValueAndUsage(const FlagSpec& spec, std::string& varname, std::string& usage) {
  UnquoteUsage(spec, varname, usage);
}
std::string FlagDefaultSuffix(const FlagSpec& spec) { return DefaultSuffix(spec); }
}  // namespace detail

std::string HelpText(const Command& cmd) {
  std::string out;
  const std::string& about = cmd.long_help.empty() ? cmd.short_help : cmd.long_help;
  if (!about.empty()) {
    out += TrimRight(about);
    out += "\n\n";
  }
  // A command with nothing to run and no children is a topic, so its text is the whole help.
  if (!cmd.run && cmd.children().empty()) return out;

  const bool has_children = detail::HasAvailableChildren(cmd);
  const std::string path = cmd.Path();
  out += "Usage:";
  if (cmd.run) out += "\n  " + UseLine(cmd);
  if (has_children) out += "\n  " + path + " [command]";

  if (has_children) {
    std::vector<const Command*> listed;
    // IsAvailable turns down the root's help command, so the name test puts it back into the list.
    for (const auto& c : cmd.children())
      if (detail::IsAvailable(*c) || c->Name() == "help") listed.push_back(c.get());
    std::sort(listed.begin(), listed.end(),
              [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
    // Names are padded to at least 11 characters; a name of 14 widens the column to 14 for the
    // whole list.
    std::size_t pad = 11;
    for (const Command* c : listed) pad = std::max(pad, c->Name().size());
    out += "\n\nAvailable Commands:";
    for (const Command* c : listed) {
      std::string name = c->Name();
      out += "\n  " + name;
      out.append(pad - name.size(), ' ');
      out += " " + c->short_help;
    }
  }

  auto local = detail::LocalFlagsForDisplay(cmd);
  if (!local.empty()) {
    out += "\n\nFlags:\n";
    // FlagUsages ends with a newline. Trimming it lets the next section's two newlines make
    // exactly one blank line.
    out += TrimRight(FlagUsages(local));
  }
  auto inherited = detail::InheritedFlagsForDisplay(cmd);
  if (!inherited.empty()) {
    out += "\n\nGlobal Flags:\n";
    out += TrimRight(FlagUsages(inherited));
  }
  if (auto topics = HelpTopicsSection(cmd); !topics.empty()) out += "\n\n" + topics;
  if (has_children)
    out += "\n\nUse \"" + path + " [command] --help\" for more information about a command.";
  out += '\n';
  return out;
}

std::string UsageHint(const Command& cmd) {
  const std::string line = cmd.run ? UseLine(cmd) : cmd.Path() + " [command]";
  return "\nUsage: " + line + "\nRun '" + cmd.Path() + " --help' for more.\n";
}

}  // namespace quillet::cli
