#pragma once
// Which Notion-Version a run speaks: --notion-version, else QUILLET_NOTION_VERSION, else the
// one saved with the profile whose token the run uses, else the default 2022-06-28.
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// The versions the program speaks, the default first.
const std::vector<std::string>& KnownNotionVersions();
bool IsLatestNotionVersion(std::string_view version);

struct NotionVersionChoice {
  std::string version;
  // Where it came from: "--notion-version", "QUILLET_NOTION_VERSION", "profile", "default".
  std::string source;
  // Set by the user (not the default): the program then never changes it by itself.
  bool chosen = false;
};

// A value that is not a known version is a usage error naming where it came from.
Result<NotionVersionChoice> ResolveNotionVersion(const Context& ctx);

}  // namespace quillet::commands
