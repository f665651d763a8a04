#include "commands/db/verbs.h"

#include "commands/root.h"

namespace quillet::commands {

std::unique_ptr<cli::Command> NewDbExportCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "export <db-id|url>";
  cmd->short_help = "Export database rows to CSV, JSON, or Markdown";
  cmd->args = cli::ArgRule::Exactly(1);
  // Its own --format takes the place of the global one on this command (no -f here).
  cmd->flags.String("format", 0, "csv", "Export format: csv, json, md");
  cmd->run = NotImplemented;
  return cmd;
}

}  // namespace quillet::commands
