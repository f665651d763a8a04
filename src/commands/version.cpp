/*
 * Reports the program's version, the libcurl release and the Notion-Version, as plain text or as a
 * JSON object. RunVersion asks the session which Notion-Version is in use, while VersionDetails
 * takes no session and so gives the built-in constant.
 */
#include "commands/version.h"

#include "client/client.h"
#include "core/constants.h"

#include <boost/json/object.hpp>

namespace quillet::commands {

std::string VersionDetails() {
  return "libcurl " + client::LibcurlVersion() + "\nNotion-Version " + std::string(kNotionVersion) +
         "\n";
}

Result<void> RunVersion(const VersionOptions& /*opts*/, Session& s) {
  // The version this run would speak: the flag, the environment or the profile's.
  auto in_use = s.NotionVersion();
  // A Notion-Version that cannot be settled fails the command before anything is printed.
  if (!in_use) return std::unexpected(in_use.error());
  if (s.JsonMode()) {
    boost::json::object out;
    out["version"] = std::string(kVersion);
    out["libcurl"] = client::LibcurlVersion();
    out["notion_version"] = in_use->version;
    out["notion_version_source"] = in_use->source;
    return s.PrintJSON(out);
  }
  std::string text = "quillet version " + std::string(kVersion) + "\nlibcurl " +
                     client::LibcurlVersion() + "\nNotion-Version " + in_use->version;
  // The text names the source just for a chosen version; the JSON form gives it either way.
  if (in_use->chosen) text += " (from " + in_use->source + ")";
  s.Write(text + "\n");
  return {};
}

std::unique_ptr<cli::Command> NewVersionCmd(RunFn<VersionOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "version";
  cmd->short_help = "Show the version, the libcurl release and the Notion API version";
  cmd->args = cli::ArgRule::Any();
  SetRun<VersionOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
