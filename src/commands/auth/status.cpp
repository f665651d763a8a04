#include "client/client.h"
#include "commands/shared/me_fields.h"
#include "commands/auth/verbs.h"
#include "commands/root.h"
#include "config/config.h"
#include "render/output.h"

namespace quillet::commands {

// The status is also the exit status: 1 when no token works, as scripts expect.
Result<void> RunAuthStatus(const AuthStatusOptions& /*opts*/, Session& s) {
  const Context& ctx = s.ctx();
  const TokenSource source = FindToken(ctx);
  if (source.token.empty()) {
    ctx.Out() << "✗ Not authenticated\n";
    return std::unexpected(NotAuthenticated());
  }

  client::Client client(ctx, source.token);
  auto me = client.GetMe();
  if (!me) {
    // A lost connection says nothing about the token.
    if (me.error().kind() == ErrorKind::kNetwork)
      return Wrap("could not reach the service", me.error());
    return Wrap("token is invalid", me.error());
  }
  BotInfo bot = ReadBotInfo(*me);

  render::Title(ctx, "✓", "Authenticated");
  if (source.from_env) {
    // The environment wins over every profile, so the profiles say nothing here.
    render::Field(ctx, "Token", source.profiles > 0
                                    ? "from NOTION_TOKEN (used instead of the saved profiles)"
                                    : "from NOTION_TOKEN");
    render::Field(ctx, "Workspace", bot.workspace_name);
    render::Field(ctx, "Bot", bot.name);
    return {};
  }
  auto cfg = config::Load(ctx);
  if (!cfg) return Wrap("load config", cfg.error());
  std::vector<std::string> names = cfg->ListProfiles();
  std::string current = cfg->CurrentProfile.empty() ? "default" : cfg->CurrentProfile;
  if (names.size() > 1) render::Field(ctx, "Profile", current);
  render::Field(ctx, "Workspace", bot.workspace_name);
  render::Field(ctx, "Bot", bot.name);
  if (names.size() > 1) {
    std::vector<std::string> others;
    for (const std::string& name : names) {
      if (name != current) others.push_back(name);
    }
    if (!others.empty()) {
      std::string joined;
      for (std::size_t i = 0; i < others.size(); ++i) {
        if (i > 0) joined += ", ";
        joined += others[i];
      }
      render::Field(ctx, "Other profiles", joined);
    }
  }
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
      "  quillet auth status";
  cmd->args = cli::ArgRule::Any();
  SetRun<AuthStatusOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
