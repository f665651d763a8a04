/*
 * Deletes the blocks named on the command line, one request for each, in the order given. It works
 * in two passes: the arguments are all resolved to IDs, then the IDs are deleted. A failed
 * deletion is reported at once and does not stop the ones after it, but it makes the command as a
 * whole fail.
 */
#include <ostream>
#include <string>

#include "commands/block/verbs.h"
#include "core/try.h"
#include "util/resolve_id.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

Result<void> RunBlockDelete(const BlockDeleteOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  // Every argument is checked before the first deletion.
  std::vector<std::string> ids;
  for (const std::string& arg : opts.blocks) {
    auto id = util::ResolveBlockIDArg(arg);
    if (!id) return std::unexpected(id.error());
    ids.push_back(std::move(*id));
  }
  std::size_t deleted = 0;
  // Duplicates are not merged: an ID given twice is sent twice, and each request counts on its
  // own.
  for (const std::string& block_id : ids) {
    auto reply = client->Delete("/v1/blocks/" + util::PathEscape(block_id));
    if (!reply) {
      // Failures go to the error stream, apart from the result line. Line breaks are kept in the
      // message so that one of several lines stays readable.
      s.ctx().Err() << "✗ Failed to delete " << util::SafeText(block_id) << ": "
                    << util::SafeText(reply.error().message(), util::LineBreaks::kKeep) << "\n";
      continue;
    }
    ++deleted;
  }
  if (!s.JsonMode()) s.Write("✓ " + std::to_string(deleted) + " block(s) deleted\n");
  // Scripts read the exit status: failed deletions must not look like success.
  const std::size_t failed = opts.blocks.size() - deleted;
  // With three blocks of which one fails, deleted is 2 and failed is 3 - 2 = 1, giving "1 of 3
  // blocks could not be deleted". The subtraction cannot wrap, as ids holds one entry for each
  // argument.
  if (failed > 0) {
    return Fail(std::to_string(failed) + " of " + std::to_string(opts.blocks.size()) +
                " blocks could not be deleted");
  }
  return {};
}

std::unique_ptr<cli::Command> NewBlockDeleteCmd(RunFn<BlockDeleteOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "delete <block-id ...>";
  cmd->short_help = "Delete one or more blocks";
  cmd->long_help =
      "Delete blocks by ID. Supports multiple IDs.\n\n"
      "Examples:\n"
      "  quillet block delete 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet block delete 1429989fe8ac4effbc8f57f56486db54 9cf79803904f4b528b4da102b6a71798 ghi789";
  cmd->args = cli::ArgRule::AtLeast(1);
  SetRun<BlockDeleteOptions>(*cmd, std::move(run),
                             {.each = {}, .rest = &BlockDeleteOptions::blocks});
  return cmd;
}

}  // namespace quillet::commands
