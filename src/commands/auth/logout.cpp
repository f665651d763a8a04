/*
 * Removes saved credentials, either one profile or all of them. A profile given as an argument or
 * through the context goes to LogoutProfile, which edits the loaded config and saves it. Without
 * one, the run first makes sure that several profiles are not lost by accident, by a question at a
 * terminal or by requiring --yes elsewhere, and then saves an empty config over the old one.
 */
#include "commands/auth/verbs.h"
#include "commands/completion_values.h"
#include "commands/shared/read_line.h"
#include "config/config.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

// The lock is a local, so it is held from before the load until after the save. A load error or an
// unknown name returns before anything is written.
Result<void> LogoutProfile(const Context& ctx, const std::string& name) {
  auto lock = config::ConfigLock::Acquire(ctx);
  if (!lock) return Wrap("lock config", lock.error());
  auto loaded = config::Load(ctx);
  if (!loaded) return Wrap("load config", loaded.error());
  config::Config cfg = std::move(*loaded);
  auto it = cfg.profiles.find(name);
  if (it == cfg.profiles.end()) return Fail("profile " + util::Quote(name) + " not found");
  cfg.profiles.erase(it);
  // Removing the current profile makes the first remaining one current: with "home" and "work"
  // saved and "work" current, logging out of "work" leaves "home" current. When none remain, the
  // current name becomes empty. Removing another profile leaves the current one alone.
  if (cfg.current_profile == name) {
    std::vector<std::string> remaining = cfg.ListProfiles();
    cfg.current_profile = remaining.empty() ? std::string() : remaining.front();
  }
  if (auto saved = config::Save(ctx, cfg); !saved) return std::unexpected(saved.error());
  ctx.Out() << "✓ Logged out from profile " << util::Quote(name) << "\n";
  return {};
}

// How many profiles the file holds (0 when it cannot be read).
std::size_t SeveralProfiles(const Context& ctx) {
  // A failed load gives 0, which passes the caller's `many > 1` test, so an unreadable file can
  // still be cleared without --yes.
  auto cfg = config::Load(ctx);
  return cfg ? cfg->ListProfiles().size() : 0;
}

// At a terminal, removing several profiles at once is asked about first.
Result<void> ConfirmRemovingAll(const Context& ctx) {
  auto cfg = config::Load(ctx);
  // Success here means "go ahead": with no readable config, or fewer than two profiles, there is
  // nothing to ask about.
  if (!cfg) return {};
  const std::vector<std::string> names = cfg->ListProfiles();
  if (names.size() < 2) return {};
  std::string listed;
  for (const auto& n : names) listed += (listed.empty() ? "" : ", ") + n;
  ctx.Out() << "Remove all " << names.size() << " profiles (" << listed << ")? [y/N] ";
  ctx.Out().flush();
  auto answer = ReadAnswerLine(ctx.In());
  // End of input counts as an empty answer, and so as a no. Only "y" or "yes", in either case,
  // goes on to the removal.
  const std::string word = answer ? util::ToLower(*answer) : std::string();
  if (word == "y" || word == "yes") return {};
  return Fail(ErrorKind::kCancelled, "logout cancelled: no profile was removed");
}

}  // namespace

Result<void> RunAuthLogout(const AuthLogoutOptions& opts, Session& s) {
  // An argument wins over the profile held in the context. Both return here, so --yes and the
  // question matter only when everything is to be removed.
  if (opts.profile) return LogoutProfile(s.ctx(), *opts.profile);
  if (!s.ctx().profile.empty()) return LogoutProfile(s.ctx(), s.ctx().profile);
  if (!opts.yes) {
    if (s.ctx().stdin_is_terminal) {
      if (auto ok = ConfirmRemovingAll(s.ctx()); !ok) return ok;
    } else if (auto many = SeveralProfiles(s.ctx()); many > 1) {
      // A script that ran this by mistake must not lose every token.
      return Fail(ErrorKind::kUsage, "removing all " + std::to_string(many) +
                                         " profiles needs --yes when standard input is not a "
                                         "terminal (or name one profile)");
    }
  }
  // Everything goes, so the file is not read first: even an unreadable one is cleared.
  if (auto saved = config::Save(s.ctx(), config::Config{}); !saved) {
    return std::unexpected(saved.error());
  }
  s.ctx().Out() << "✓ Logged out (all profiles)\n";
  return {};
}

std::unique_ptr<cli::Command> NewAuthLogoutCmd(RunFn<AuthLogoutOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "logout [profile]";
  cmd->short_help = "Log out of Notion";
  cmd->long_help =
      "Log out of Notion. Optionally specify a profile to remove.\n"
      "\n"
      "Without arguments, clears all profiles: at a terminal after asking when there are\n"
      "several, elsewhere only with --yes when there are several. With a profile name (or\n"
      "--profile), removes only that profile.\n"
      "\n"
      "Examples:\n"
      "  quillet auth logout\n"
      "  quillet auth logout --yes\n"
      "  quillet auth logout work";
  cmd->args = cli::ArgRule::AtMost(1);
  cmd->never_paged = true;
  cmd->flags.Bool("yes", 'y', false, "Remove every profile without asking",
                  &AuthLogoutOptions::yes);
  cmd->args_completer = FirstArgumentProfile();
  // The argument is optional: when given, it lands in `profile`, and when absent, RunAuthLogout
  // looks at the context's profile next.
  SetRun<AuthLogoutOptions>(*cmd, std::move(run),
                            {.each = {}, .optional = &AuthLogoutOptions::profile});
  return cmd;
}

}  // namespace quillet::commands
