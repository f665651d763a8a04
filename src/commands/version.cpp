#include "commands/version.h"

#include "client/client.h"
#include "core/constants.h"

#include <boost/json/object.hpp>

namespace quillet::commands {

std::string VersionDetails() {
  return "libcurl " + client::LibcurlVersion() + "\nNotion-Version " +
         std::string(kNotionVersion) + "\n";
}

Result<void> RunVersion(const VersionOptions& /*opts*/, Session& s) {
  if (s.JsonMode()) {
    boost::json::object out;
    out["version"] = std::string(kVersion);
    out["libcurl"] = client::LibcurlVersion();
    out["notion_version"] = std::string(kNotionVersion);
    return s.PrintJSON(out);
  }
  s.Write("quillet version " + std::string(kVersion) + "\n" + VersionDetails());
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
