/*
 * Reports which token is in use and whether the service accepts it. The token is looked up first,
 * then tried with a GetMe request, and only after that succeeds is the result printed, as a JSON
 * object or as titled fields. Saved profiles are loaded only when the token came from one of them.
 * Every failure on the way returns an error, so no partial success is printed.
 */
#include "client/client.h"
#include "commands/auth/verbs.h"
#include "commands/root.h"
#include "commands/shared/me_fields.h"
#include "config/config.h"
#include "render/output.h"
#include "util/text.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace quillet::commands {

namespace {

// No separator precedes the first name: "a" and "b" give "a, b", and an empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// The default goes unsaid; a chosen version says where it was chosen.
std::string VersionShown(const NotionVersionChoice& version) {
  return version.version + " (from " + version.source + ")";
}

}  // namespace

// The status is also the exit status: 1 when no token works, as scripts expect.
Result<void> RunAuthStatus(const AuthStatusOptions& /*opts*/, Session& s) {
  const Context& ctx = s.ctx();
  const TokenSource source = FindToken(ctx);
  // A named profile that doesn't exist is told apart from having no token at all, so it has to be
  // tested before the empty token below.
  if (!source.missing_profile.empty()) {
    auto token = GetToken(ctx);  // the error that names the missing profile
    return std::unexpected(token.error());
  }
  if (source.token.empty()) {
    // In JSON mode the plain line is left out, so that standard output carries no text that isn't
    // JSON; the error alone tells the caller.
    if (!s.JsonMode()) ctx.Out() << "✗ Not authenticated\n";
    return std::unexpected(NotAuthenticated());
  }

  auto version = s.NotionVersion();
  if (!version) return std::unexpected(version.error());
  client::Client client(ctx, source.token);
  // Set before GetMe, so the token is tried under the same version that is reported below.
  client.SetNotionVersion(version->version);
  auto me = client.GetMe();
  if (!me) {
    // A lost connection says nothing about the token.
    if (me.error().kind() == ErrorKind::kNetwork)
      return Wrap("could not reach the service", me.error());
    // The message names where the token came from, so the user knows whether to change the
    // variable or log in to that profile again.
    const std::string whose = source.from_env
                                  ? "the token of NOTION_TOKEN"
                                  : "the token of profile " + util::Quote(source.profile);
    return Wrap(whose + " is invalid", me.error());
  }
  BotInfo bot = ReadBotInfo(*me);

  // Stays empty when the token comes from the environment, so the JSON output then has an empty
  // "profiles" array and a config file that can't be loaded doesn't fail the run.
  std::vector<std::string> names;
  if (!source.from_env) {
    auto cfg = config::Load(ctx);
    if (!cfg) return Wrap("load config", cfg.error());
    names = cfg->ListProfiles();
  }
  std::vector<std::string> others;
  for (const std::string& name : names)
    if (name != source.profile) others.push_back(name);

  if (s.JsonMode()) {
    boost::json::object out;
    out["authenticated"] = true;
    out["token_source"] = source.from_env ? "NOTION_TOKEN" : "profile";
    if (source.from_env) {
      // The key is kept with a JSON null, so scripts find "profile" in both cases.
      out["profile"] = nullptr;
    } else {
      out["profile"] = source.profile;
    }
    out["workspace"] = bot.workspace_name;
    out["bot"] = bot.name;
    boost::json::array profiles;
    for (const std::string& name : names) profiles.emplace_back(name);
    out["profiles"] = std::move(profiles);
    out["notion_version"] = version->version;
    return s.PrintJSON(out);
  }

  render::Title(ctx, "✓", "Authenticated");
  if (source.from_env) {
    // The environment wins over every profile, so the profiles say nothing here.
    render::Field(ctx, "Token",
                  source.profiles > 0 ? "from NOTION_TOKEN (used instead of the saved profiles)"
                                      : "from NOTION_TOKEN");
    render::Field(ctx, "Workspace", bot.workspace_name);
    render::Field(ctx, "Bot", bot.name);
    if (version->chosen) render::Field(ctx, "Notion-Version", VersionShown(*version));
    return {};
  }
  // With a single saved profile its name adds nothing, so it is shown only when there are several
  // or when one was asked for by name.
  if (names.size() > 1 || !ctx.profile.empty()) render::Field(ctx, "Profile", source.profile);
  render::Field(ctx, "Workspace", bot.workspace_name);
  render::Field(ctx, "Bot", bot.name);
  // `others` leaves out the profile in use: with "home", "play" and "work" saved and "work" in
  // use, the field reads "home, play".
  if (names.size() > 1 && !others.empty()) render::Field(ctx, "Other profiles", Joined(others));
  if (version->chosen) render::Field(ctx, "Notion-Version", VersionShown(*version));
  return {};
}

std::unique_ptr<cli::Command> NewAuthStatusCmd(RunFn<AuthStatusOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "status";
  cmd->short_help = "Show authentication status";
  cmd->long_help =
      "Show current authentication status and profile information.\n"
      "\n"
      "Examples:\n"
      "  quillet auth status\n"
      "  quillet auth status --profile work\n"
      "  quillet auth status -f json";
  cmd->args = cli::ArgRule::Any();
  SetRun<AuthStatusOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
