/*
 * Changes the text, the language or both of one existing block through a single PATCH request. The
 * request body is keyed by the block's type, so the type is settled first, from the options or by
 * fetching the block. The constructor declares the flags and binds them to the options that the
 * run function receives.
 */
#include <boost/json/object.hpp>
#include <string>

#include "commands/block/verbs.h"
#include "commands/completion_values.h"
#include "content/block_text.h"
#include "content/code_language.h"
#include "content/write_blocks.h"
#include "core/try.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

Result<void> RunBlockUpdate(const BlockUpdateOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string block_id, util::ResolveBlockIDArg(opts.block));
  const std::string text = opts.text;
  std::string type = opts.type;
  if (type.empty()) {
    // The text lives under the block's own type key, so it has to be known first.
    auto block = client->GetBlock(block_id);
    if (!block) return Wrap("get block", block.error());
    type = content::BlockType(*block);
  } else {
    // With --type given, the block is not fetched, so the checks below go by the stated type and
    // not by the stored one.
    type = content::MapBlockType(type);
  }
  const std::string language = opts.lang;
  // One of the two is enough: --lang alone passes, and the body then carries no rich_text, only
  // the language.
  if (text.empty() && language.empty()) return Fail(ErrorKind::kUsage, "--text is required");
  if (!language.empty() && type != "code") {
    return Fail(ErrorKind::kUsage,
                "--lang applies to code blocks only (this block is " + type + ")");
  }

  json::object body;
  // For a code block and --lang alone the body has the shape {"code": {"language": ...}}. The
  // reference stays valid because nothing else is added to body afterwards.
  json::object& member = body[type].emplace_object();
  if (!text.empty()) member["rich_text"] = util::PlainRichText(text);
  if (!language.empty()) member["language"] = content::NormalizeCodeLanguage(language);
  auto reply = client->Patch("/v1/blocks/" + util::PathEscape(block_id), body);
  if (!reply) return Wrap("update block", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.Write("✓ Block updated\n");
  return {};
}

std::unique_ptr<cli::Command> NewBlockUpdateCmd(RunFn<BlockUpdateOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "update <block-id|url>";
  cmd->short_help = "Update a block";
  cmd->long_help =
      "Update a block's content.\n\n"
      "Examples:\n"
      "  quillet block update 1429989fe8ac4effbc8f57f56486db54 --text \"Updated content\"\n"
      "  quillet block update 1429989fe8ac4effbc8f57f56486db54 --type paragraph --text \"New text\"\n"
      "  quillet block update 1429989fe8ac4effbc8f57f56486db54 --lang py";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("text", 0, "", "New text content (required)", &BlockUpdateOptions::text)
      .String("type", 't', "", "Block type (auto-detected if not specified)",
              &BlockUpdateOptions::type)
      .String("lang", 0, "", "Language of a code block (e.g. go, py, sh)",
              &BlockUpdateOptions::lang);
  // Must come after the flags are declared, since OnFlag throws std::logic_error for a flag it
  // can't find.
  OnFlag(*cmd, "type", Values(content::CommandLineBlockTypes()));
  SetRun<BlockUpdateOptions>(*cmd, std::move(run), {{&BlockUpdateOptions::block}});
  return cmd;
}

}  // namespace quillet::commands
