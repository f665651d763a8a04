/*
 * Decides which token a run uses. A profile named for the run comes first, then NOTION_TOKEN, then
 * the configuration's current profile. FindToken reports where the token came from, and GetToken
 * turns its outcome into a token or an error.
 */
#include "commands/root.h"
#include "config/config.h"
#include "util/text.h"

namespace quillet {

Error NotAuthenticated() {
  return Error("not authenticated. Run 'quillet auth login' or set NOTION_TOKEN");
}

TokenSource FindToken(const Context& ctx) {
  TokenSource source;
  auto cfg = config::Load(ctx);
  // Set before any return, so the profile count is there whichever source wins.
  if (cfg) source.profiles = cfg->ListProfiles().size();
  // A profile named on the command line is chosen for this run: it wins over NOTION_TOKEN.
  if (!ctx.profile.empty()) {
    const config::Profile* chosen = nullptr;
    if (cfg) {
      const auto it = cfg->profiles.find(ctx.profile);
      if (it != cfg->profiles.end() && !it->second.token.empty()) chosen = &it->second;
    }
    // An unreadable configuration, an unknown name and an empty token all end here, without
    // falling back to NOTION_TOKEN.
    if (chosen == nullptr) {
      source.missing_profile = ctx.profile;
      return source;
    }
    source.token = chosen->token;
    source.profile = ctx.profile;
    source.notion_version = chosen->NotionVersion;
    return source;
  }
  if (std::string env_token = ctx.Env("NOTION_TOKEN"); !env_token.empty()) {
    source.token = std::move(env_token);
    source.from_env = true;
    return source;
  }
  // The cause (no file, bad JSON, no such profile, empty token) is deliberately not shown.
  const config::Profile* profile = cfg ? cfg->GetCurrentProfile() : nullptr;
  if (profile == nullptr || profile->token.empty()) return source;
  source.token = profile->token;
  source.notion_version = profile->NotionVersion;
  source.profile = cfg->current_profile.empty() ? "default" : cfg->current_profile;
  return source;
}

Result<std::string> GetToken(const Context& ctx) {
  // The same precedence as in FindToken, tested first so that the configuration is not loaded when
  // the environment decides.
  if (std::string env_token = ctx.Env("NOTION_TOKEN"); !env_token.empty() && ctx.profile.empty())
    return env_token;
  TokenSource source = FindToken(ctx);
  // Tested before the empty token, because a missing profile leaves the token empty as well and
  // would get the general login message.
  if (!source.missing_profile.empty())
    return std::unexpected(Error("profile " + util::Quote(source.missing_profile) +
                                 " not found\n  → 'quillet auth login --profile NAME' saves one"));
  if (source.token.empty()) return std::unexpected(NotAuthenticated());
  return source.token;
}

}  // namespace quillet
