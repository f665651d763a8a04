/*
 * Changes which saved profile is current. The target comes from the argument or from a numbered
 * menu, where an answer is taken as a list position if it looks like a number and as a profile
 * name otherwise. The config is locked, loaded, migrated to profiles, changed and saved in that
 * order. An empty answer, a single saved profile in the menu case, or a target that is already
 * current ends the run successfully with nothing written.
 */
#include <cstdint>
#include <optional>

#include "commands/auth/verbs.h"
#include "commands/completion_values.h"
#include "commands/shared/read_line.h"
#include "config/config.h"
#include "render/output.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

// An answer made of an optional sign and digits is a number, never a name. Too many digits
// for an integer still make a number (out of range) rather than a name.
bool IsNumber(std::string_view s) {
  // One leading sign is dropped before the digits are checked. A sign alone leaves nothing and
  // isn't a number, so "-" is looked up as a profile name, and so is "2nd".
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The 1-based position the answer names, or nothing when it is out of range.
std::optional<std::size_t> Position(std::string_view answer, std::size_t count) {
  // Reads the first character without a check, so `answer` must be non-empty; choose calls this
  // only after IsNumber has accepted the text.
  bool negative = answer[0] == '-';
  if (answer[0] == '+' || answer[0] == '-') answer.remove_prefix(1);
  std::uint64_t value = 0;
  for (char c : answer) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Stopping as soon as the value passes `count` keeps a long run of digits from overflowing.
    // With 3 profiles, "12" gives 1, then 12, and is refused there; "003" gives 0, 0, 3 and is
    // accepted.
    if (value > count) return std::nullopt;
  }
  // Positions start at 1, so "0" is refused, and so is "-2" although its digits alone would be in
  // range.
  if (negative || value == 0) return std::nullopt;
  return static_cast<std::size_t>(value);
}

// The text %d gives for the answer: without a plus sign or leading zeros.
std::string DecimalText(std::string_view answer) {
  // Works on text, so a number too long for an integer is still shown in full. "+007" gives "7",
  // "-05" gives "-5", and "-0" gives "0". Like Position, it needs a non-empty answer.
  bool negative = answer[0] == '-';
  if (answer[0] == '+' || answer[0] == '-') answer.remove_prefix(1);
  std::size_t first = answer.find_first_not_of('0');
  std::string digits = first == std::string_view::npos ? "0" : std::string(answer.substr(first));
  return (negative && digits != "0" ? "-" : "") + digits;
}

// The prompt; returns the chosen name, or nothing when the answer is empty or missing.
Result<std::optional<std::string>> choose(const Context& ctx, const config::Config& cfg,
                                          const std::vector<std::string>& names) {
  ctx.Out() << "Available profiles:\n\n";
  // The number shown is the index plus one, and the answer is turned back with `*pos - 1` on the
  // same vector, so `names` must keep its order between the two.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    auto it = cfg.profiles.find(name);
    std::string workspace = it == cfg.profiles.end() ? std::string() : it->second.workspace_name;
    if (workspace.empty()) workspace = "(unknown workspace)";
    ctx.Out() << (name == cfg.current_profile ? "→ " : "  ") << (i + 1) << ". "
              << util::SafeText(name) << " (" << util::SafeText(workspace) << ")\n";
  }
  ctx.Out() << "\nSelect profile (number or name): ";
  ctx.Out().flush();

  auto answer = ReadAnswerLine(ctx.In());
  // An empty optional inside a successful result means that nothing was chosen, which the caller
  // treats as a quiet end; a wrong answer is an error instead.
  if (!answer || answer->empty()) return std::optional<std::string>();
  // Numbers are tried first, so a profile called "2" can't be picked by name in the menu; given as
  // the command's argument, it is matched as a name.
  if (IsNumber(*answer)) {
    auto pos = Position(*answer, names.size());
    if (!pos) return Fail("invalid selection: " + DecimalText(*answer));
    return std::optional<std::string>(names[*pos - 1]);
  }
  if (cfg.profiles.find(*answer) == cfg.profiles.end()) {
    return Fail("profile " + util::Quote(*answer) + " not found");
  }
  return std::optional<std::string>(*answer);
}

}  // namespace

Result<void> RunAuthSwitch(const AuthSwitchOptions& opts, Session& s) {
  const Context& ctx = s.ctx();
  // The menu needs someone to answer it; a script must name the profile.
  if (!opts.profile && !ctx.stdin_is_terminal)
    return Fail(ErrorKind::kUsage,
                "auth switch needs a profile name when standard input is not a terminal");
  // Held from before the load until the function returns, including the time the menu waits, so
  // the config saved below is based on the one read under the lock.
  auto lock = config::ConfigLock::Acquire(ctx);
  if (!lock) return Wrap("lock config", lock.error());
  auto loaded = config::Load(ctx);
  if (!loaded) return Fail("not authenticated. Run 'quillet auth login' first");
  config::Config cfg = std::move(*loaded);
  // Has to run before the names are listed, as the menu and the lookups below work on `profiles`.
  // The migrated form reaches the file only if the run goes on to save.
  cfg.MigrateToProfiles();
  std::vector<std::string> names = cfg.ListProfiles();
  if (names.empty()) return Fail("no profiles found. Run 'quillet auth login' first");

  std::string target;
  if (opts.profile) {
    target = *opts.profile;
    if (cfg.profiles.find(target) == cfg.profiles.end()) {
      return Fail("profile " + util::Quote(target) + " not found. Available: " + JoinNames(names));
    }
  } else {
    if (names.size() == 1) {
      ctx.Out() << "Only one profile available.\n";
      return {};
    }
    auto chosen = choose(ctx, cfg, names);
    // There are three outcomes: an error is passed on, an empty choice ends the run with success,
    // and a name becomes the target.
    if (!chosen) return std::unexpected(chosen.error());
    if (!*chosen) return {};
    target = **chosen;
  }

  if (target == cfg.current_profile) {
    ctx.Out() << "Already using profile " << util::Quote(target) << "\n";
    return {};
  }
  cfg.current_profile = target;
  if (auto saved = config::Save(ctx, cfg); !saved) return Wrap("save config", saved.error());
  render::Title(ctx, "✓", "Switched to profile " + util::Quote(target));
  // The target was matched against the saved profiles above, so the subscript finds an entry and
  // doesn't add one.
  std::string workspace = cfg.profiles[target].workspace_name;
  render::Field(ctx, "Workspace", workspace.empty() ? "(unknown)" : workspace);
  // The switch is saved all the same; the note goes to standard error, apart from the result. A
  // variable set to an empty string brings no note.
  if (!ctx.Env("NOTION_TOKEN").empty())
    ctx.Err() << "Note: NOTION_TOKEN is set and is still used instead of any profile; unset it "
                 "to use "
              << util::Quote(target) << "\n";
  return {};
}

std::unique_ptr<cli::Command> NewAuthSwitchCmd(RunFn<AuthSwitchOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "switch [profile]";
  cmd->short_help = "Switch between workspace profiles";
  cmd->long_help =
      "Switch between saved workspace profiles.\n"
      "\n"
      "Without arguments, shows an interactive list of profiles to choose from.\n"
      "With a profile name, switches directly to that profile.\n"
      "\n"
      "Examples:\n"
      "  quillet auth switch\n"
      "  quillet auth switch work\n"
      "  quillet auth switch personal";
  cmd->args = cli::ArgRule::AtMost(1);
  cmd->never_paged = true;
  cmd->args_completer = FirstArgumentProfile();
  SetRun<AuthSwitchOptions>(*cmd, std::move(run),
                            {.each = {}, .optional = &AuthSwitchOptions::profile});
  return cmd;
}

}  // namespace quillet::commands
