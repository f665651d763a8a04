#include <boost/json/object.hpp>
#include <string>

#include "commands/block/shared.h"
#include "commands/block/verbs.h"
#include "commands/root.h"
#include "content/block_text.h"
#include "content/code_language.h"
#include "content/write_blocks.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

Result<void> runBlockUpdate(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string block_id = util::ResolveID(inv.args[0]);
  const std::string text = inv.flags.String("text");
  std::string type = inv.flags.String("type");
  if (type.empty()) {
    // The text lives under the block's own type key, so it has to be known first.
    auto block = client->GetBlock(block_id);
    if (!block) return Wrap("get block", block.error());
    type = content::BlockType(*block);
  } else {
    type = content::mapBlockType(type);
  }
  const std::string language = inv.flags.String("lang");
  if (text.empty() && language.empty()) return Fail("--text is required");
  if (!language.empty() && type != "code") {
    return Fail("--lang applies to code blocks only (this block is " + type + ")");
  }

  json::object body;
  json::object& member = body[type].emplace_object();
  if (!text.empty()) member["rich_text"] = util::PlainRichText(text);
  if (!language.empty()) member["language"] = content::NormalizeCodeLanguage(language);
  auto reply = client->Patch("/v1/blocks/" + util::PathEscape(block_id), body);
  if (!reply) return Wrap("update block", reply.error());
  if (JsonMode(inv)) return PrintReply(inv, *reply);
  WriteOut(inv, "✓ Block updated\n");
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewBlockUpdateCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "update <block-id|url>";
  cmd->short_help = "Update a block";
  cmd->long_help =
      "Update a block's content.\n\n"
      "Examples:\n"
      "  quillet block update abc123 --text \"Updated content\"\n"
      "  quillet block update abc123 --type paragraph --text \"New text\"\n"
      "  quillet block update abc123 --lang py";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("text", 0, "", "New text content (required)")
      .String("type", 't', "", "Block type (auto-detected if not specified)")
      .String("lang", 0, "", "Language of a code block (e.g. go, py, sh)");
  cmd->run = runBlockUpdate;
  return cmd;
}

}  // namespace quillet::commands
