#include <filesystem>
#include <system_error>

#include "client/client.h"
#include "commands/auth/verbs.h"
#include "commands/completion_values.h"
#include "commands/notion_version.h"
#include "commands/shared/me_fields.h"
#include "commands/shared/read_line.h"
#include "config/config.h"
#include "render/output.h"
#include "util/terminal_echo.h"

namespace quillet::commands {
namespace {

// The token typed at a terminal is not shown; the newline the user typed is not echoed
// either, so one is printed after it, on the stream the prompt went to.
std::optional<std::string> ReadToken(const Context& ctx, bool hidden, std::ostream& prompt) {
  if (!hidden) return ReadAnswerLine(ctx.In());
  util::EchoOff echo_off(ctx.stdin_fd);
  auto token = ReadAnswerLine(ctx.In());
  prompt << "\n";
  prompt.flush();
  return token;
}

}  // namespace

Result<void> RunAuthLogin(const AuthLoginOptions& opts, Session& s) {
  const Context& ctx = s.ctx();
  bool with_token = opts.with_token;
  std::string profile_name = opts.profile;
  if (profile_name.empty()) profile_name = "default";

  if (!with_token) {
    ctx.Out() << "Paste your integration token: ";
    ctx.Out().flush();
  } else if (ctx.stdin_is_terminal) {
    // --with-token is meant for a pipe; at a terminal it would otherwise wait in silence.
    ctx.Err() << "Reading the token from standard input (it is not shown as you type): ";
    ctx.Err().flush();
  }
  auto token = ReadToken(ctx, ctx.stdin_is_terminal, with_token ? ctx.Err() : ctx.Out());
  if (!token || token->empty()) return Fail("no token provided");

  // Checked with the service before the file is touched: a failed login changes nothing.
  client::Client client(ctx, *token);
  auto me = client.GetMe();
  if (!me) return Wrap("authentication failed", me.error());
  BotInfo bot = ReadBotInfo(*me);

  config::Config cfg;
  auto lock = config::ConfigLock::Acquire(ctx);
  if (!lock) return Wrap("lock config", lock.error());
  auto loaded = config::Load(ctx);
  if (loaded) {
    cfg = std::move(*loaded);
  } else {
    // Only a missing file counts as empty; a file we cannot read or decode is not
    // overwritten, or every profile in it would be lost.
    std::error_code ec;
    if (std::filesystem::exists(config::ConfigPath(ctx), ec) || ec) {
      return Wrap("load config", loaded.error());
    }
  }

  cfg.MigrateToProfiles();
  // Logging in again with a new token keeps the version saved before, unless one is given.
  std::string notion_version = opts.notion_version;
  if (auto it = cfg.profiles.find(profile_name); notion_version.empty() && it != cfg.profiles.end())
    notion_version = it->second.NotionVersion;
  cfg.SetProfile(profile_name, config::Profile{*token, bot.workspace_name, bot.workspace_id, bot.id,
                                               notion_version});
  cfg.current_profile = profile_name;
  if (auto saved = config::Save(ctx, cfg); !saved) return Wrap("save config", saved.error());

  render::Title(ctx, "✓", "Logged in to " + bot.workspace_name);
  if (profile_name != "default") render::Field(ctx, "Profile", profile_name);
  if (!opts.notion_version.empty()) render::Field(ctx, "Notion-Version", opts.notion_version);
  return {};
}

std::unique_ptr<cli::Command> NewAuthLoginCmd(RunFn<AuthLoginOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "login";
  cmd->short_help = "Log in to Notion";
  cmd->long_help =
      "Authenticate with Notion using an integration token.\n"
      "\n"
      "Use --profile to save credentials under a named profile for multi-workspace support.\n"
      "\n"
      "Examples:\n"
      "  quillet auth login\n"
      "  quillet auth login --with-token\n"
      "  quillet auth login --profile work\n"
      "  quillet auth login --notion-version 2026-03-11\n"
      "  echo \"ntn_xxx\" | quillet auth login --with-token --profile personal";
  cmd->args = cli::ArgRule::Any();
  cmd->never_paged = true;
  cmd->flags.Bool("with-token", 0, false, "Read token from standard input",
                  &AuthLoginOptions::with_token);
  cmd->flags.String("profile", 'p', "",
                    "Profile name to save credentials under (default: \"default\")",
                    &AuthLoginOptions::profile);
  cmd->flags
      .String("notion-version", 0, "",
              "Notion API version this profile speaks: 2022-06-28 or 2026-03-11",
              &AuthLoginOptions::notion_version)
      .OneOf(KnownNotionVersions());
  OnFlag(*cmd, "profile", ProfileNames());
  SetRun<AuthLoginOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
