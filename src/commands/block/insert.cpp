#include <string>

#include "commands/block/shared.h"
#include "commands/block/verbs.h"
#include "commands/root.h"
#include "content/append_children.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace {

Result<void> runBlockInsert(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string parent_id = util::ResolveID(inv.args[0]);
  const std::string after_flag = inv.flags.String("after");
  if (after_flag.empty()) {
    return Fail("--after <block-id> is required (use 'block append' to add to end)");
  }
  const std::string after_id = util::ResolveID(after_flag);
  auto blocks = BlocksFromArguments(inv);
  if (!blocks) return std::unexpected(blocks.error());

  // An empty file still sends its (empty) list: the service decides what that means.
  const std::string_view after = after_id;
  auto reply = content::AppendBlockTree(*client, parent_id, *blocks, &after);
  if (!reply) return Wrap("insert block", reply.error());
  if (JsonMode(inv)) return PrintReply(inv, *reply);
  WriteOut(inv, "✓ " + std::to_string(content::CountBlocks(*blocks)) + " block(s) inserted\n");
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewBlockInsertCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "insert <parent-id|url> [text]";
  cmd->short_help = "Insert a block after a specific block";
  cmd->long_help =
      "Insert content after a specific child block within a parent.\n\n"
      "Examples:\n"
      "  quillet block insert <page-id> \"New paragraph\" --after <block-id>\n"
      "  quillet block insert <page-id> \"Section\" --after <block-id> --type h2\n"
      "  quillet block insert <page-id> --file notes.md --after <block-id>";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->flags.String("after", 0, "", "Block ID to insert after (required)")
      .String("type", 't', "paragraph", "Block type")
      .String("lang", 0, "plain text", "Language for code blocks")
      .String("file", 0, "", "Read content from a file");
  cmd->run = runBlockInsert;
  return cmd;
}

}  // namespace quillet::commands
