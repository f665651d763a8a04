#include <ostream>
#include <string>

#include "commands/block/shared.h"
#include "commands/block/verbs.h"
#include "commands/root.h"
#include "util/resolve_id.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

Result<void> runBlockDelete(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  std::size_t deleted = 0;
  for (const std::string& arg : inv.args) {
    const std::string block_id = util::ResolveID(arg);
    auto reply = client->Delete("/v1/blocks/" + util::PathEscape(block_id));
    if (!reply) {
      inv.ctx.Err() << "✗ Failed to delete " << util::SafeText(block_id) << ": "
                    << util::SafeText(reply.error().message(), util::LineBreaks::kKeep) << "\n";
      continue;
    }
    ++deleted;
  }
  if (!JsonMode(inv)) WriteOut(inv, "✓ " + std::to_string(deleted) + " block(s) deleted\n");
  // Scripts read the exit status: failed deletions must not look like success.
  const std::size_t failed = inv.args.size() - deleted;
  if (failed > 0) {
    return Fail(std::to_string(failed) + " of " + std::to_string(inv.args.size()) +
                " blocks could not be deleted");
  }
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewBlockDeleteCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "delete <block-id ...>";
  cmd->short_help = "Delete one or more blocks";
  cmd->long_help =
      "Delete blocks by ID. Supports multiple IDs.\n\n"
      "Examples:\n"
      "  quillet block delete abc123\n"
      "  quillet block delete abc123 def456 ghi789";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->run = runBlockDelete;
  return cmd;
}

}  // namespace quillet::commands
