#include "commands/version.h"

#include "client/client.h"
#include "core/constants.h"

namespace quillet::commands {

std::string VersionDetails() {
  return "libcurl " + client::LibcurlVersion() + "\nNotion-Version " +
         std::string(kNotionVersion) + "\n";
}

std::unique_ptr<cli::Command> NewVersionCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "version";
  cmd->short_help = "Show the version, the libcurl release and the Notion API version";
  cmd->args = cli::ArgRule::Any();
  cmd->run = [](cli::Invocation& inv) -> Result<void> {
    const cli::Command& root = inv.command.root();
    inv.ctx.Out() << root.Name() << " version " << root.version << '\n' << root.version_details;
    return {};
  };
  return cmd;
}

}  // namespace quillet::commands
