/*
 * Decides which token a run uses: NOTION_TOKEN first, then the current profile of the config file.
 * An empty token in TokenSource means none was found, which getToken turns into an error.
 */
#include "commands/root.h"
#include "config/config.h"

namespace quillet {

Error NotAuthenticated() {
  return Error("not authenticated. Run 'quillet auth login' or set NOTION_TOKEN");
}

TokenSource FindToken(const Context& ctx) {
  TokenSource source;
  auto cfg = config::Load(ctx);
  // Counted before the environment is looked at, so the number is filled in even when NOTION_TOKEN
  // wins.
  if (cfg) source.profiles = cfg->ListProfiles().size();
  if (std::string env_token = ctx.Env("NOTION_TOKEN"); !env_token.empty()) {
    source.token = std::move(env_token);
    source.from_env = true;
    return source;
  }
  // The cause (no file, bad JSON, no such profile, empty token) is deliberately not shown.
  const config::Profile* profile = cfg ? cfg->GetCurrentProfile() : nullptr;
  if (profile == nullptr || profile->Token.empty()) return source;
  source.token = profile->Token;
  source.profile = cfg->CurrentProfile.empty() ? "default" : cfg->CurrentProfile;
  return source;
}

Result<std::string> getToken(const Context& ctx) {
  // Returning here skips reading the config file, and with it Load's warning about its mode.
  if (std::string env_token = ctx.Env("NOTION_TOKEN"); !env_token.empty()) return env_token;
  TokenSource source = FindToken(ctx);
  if (source.token.empty()) return std::unexpected(NotAuthenticated());
  return source.token;
}

}  // namespace quillet
