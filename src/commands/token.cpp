#include "commands/root.h"
#include "config/config.h"

namespace quillet {

Result<std::string> getToken(const Context& ctx) {
  if (std::string env_token = ctx.Env("NOTION_TOKEN"); !env_token.empty()) return env_token;
  // The cause (no file, bad JSON, no such profile, empty token) is deliberately not shown.
  static constexpr const char* kNotAuthenticated =
      "not authenticated. Run 'quillet auth login' or set NOTION_TOKEN";
  auto cfg = config::Load(ctx);
  if (!cfg) return Fail(kNotAuthenticated);
  const config::Profile* profile = cfg->GetCurrentProfile();
  if (profile == nullptr || profile->Token.empty()) return Fail(kNotAuthenticated);
  return profile->Token;
}

}  // namespace quillet
