/*
 * Decides which Notion-Version a run speaks and records where the choice came from.
 * ResolveNotionVersion takes the first source that is not empty, and Checked accepts its value
 * only if it is in KnownNotionVersions.
 */
#include "commands/notion_version.h"

#include <algorithm>

#include "commands/root.h"
#include "core/constants.h"
#include "util/text.h"

namespace quillet::commands {

const std::vector<std::string>& KnownNotionVersions() {
  static const std::vector<std::string> kKnown{std::string(kNotionVersion),
                                               std::string(kNotionVersionLatest)};
  return kKnown;
}

bool IsLatestNotionVersion(std::string_view version) { return version == kNotionVersionLatest; }

namespace {

// Marks the value as chosen, so only the built-in default is not. The message names exactly two
// versions by index, so a longer list needs a new wording.
Result<NotionVersionChoice> Checked(std::string value, std::string source) {
  const auto& known = KnownNotionVersions();
  if (std::find(known.begin(), known.end(), value) == known.end())
    return Fail(ErrorKind::kUsage, "invalid Notion-Version " + util::Quote(value) + " from " +
                                       source + ": use " + known[0] + " or " + known[1]);
  return NotionVersionChoice{std::move(value), std::move(source), true};
}

}  // namespace

Result<NotionVersionChoice> ResolveNotionVersion(const Context& ctx) {
  // The flag's value reaches the context already checked by the parser.
  if (!ctx.notion_version.empty()) return Checked(ctx.notion_version, "--notion-version");
  // An empty variable counts as unset, but an unknown value is an error and does not fall through
  // to the profile.
  if (std::string env = ctx.Env("QUILLET_NOTION_VERSION"); !env.empty())
    return Checked(std::move(env), "QUILLET_NOTION_VERSION");
  TokenSource source = FindToken(ctx);
  if (!source.notion_version.empty()) return Checked(std::move(source.notion_version), "profile");
  return NotionVersionChoice{std::string(kNotionVersion), "default", false};
}

}  // namespace quillet::commands
