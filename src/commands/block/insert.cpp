/*
 * Writes new blocks into a parent directly after one of its children. It builds content from the
 * same inputs as append and uses the same tree writer, but passes the ID of the sibling to follow.
 * Both IDs are resolved before the content is built, and the content is complete before the write
 * starts. The result is the service's reply in JSON mode, otherwise a count and the new IDs.
 */
#include <string>

#include "commands/block/verbs.h"
#include "commands/completion_values.h"
#include "commands/shared/block_content.h"
#include "content/append_children.h"
#include "content/write_blocks.h"
#include "core/try.h"
#include "util/resolve_id.h"

namespace quillet::commands {

Result<void> RunBlockInsert(const BlockInsertOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string parent_id, util::ResolveBlockIDArg(opts.parent));
  const std::string after_flag = opts.after;
  // The flag defaults to an empty string, so leaving it out and giving `--after ""` end in the
  // same usage error. The test comes before the content is built, so a missing flag is reported
  // without reading a file or waiting on standard input.
  if (after_flag.empty()) {
    return Fail(ErrorKind::kUsage,
                "--after <block-id> is required (use 'block append' to add to end)");
  }
  QUILLET_TRY(const std::string after_id, util::ResolveBlockIDArg(after_flag));
  // Filled by position, in the same order as in append: text, file, type, lang, base_url.
  auto blocks =
      BlocksFromArguments(s.ctx(), {opts.text, opts.file, opts.type, opts.lang, opts.base_url});
  if (!blocks) return std::unexpected(blocks.error());

  // An empty file still sends its (empty) list: the service decides what that means.
  const std::string_view after = after_id;
  // The pointer is what makes this an insert, as a null one would append at the end. `after` is
  // only a view of after_id, so both must live until the call returns. This function does not
  // itself compare the sibling with the parent's children; an error from the call is returned
  // under "insert block".
  auto reply = content::AppendBlockTree(*client, parent_id, *blocks, &after);
  if (!reply) return Wrap("insert block", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.Write("✓ " + std::to_string(content::CountBlocks(*blocks)) + " block(s) inserted\n" +
          CreatedBlockIDs(*reply));
  return {};
}

std::unique_ptr<cli::Command> NewBlockInsertCmd(RunFn<BlockInsertOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "insert <parent-id|url> [text]";
  cmd->short_help = "Insert a block after a specific block";
  cmd->long_help =
      "Insert content after a specific child block within a parent.\n\n"
      "Examples:\n"
      "  quillet block insert <page-id> \"New paragraph\" --after <block-id>\n"
      "  quillet block insert <page-id> \"Section\" --after <block-id> --type h2\n"
      "  quillet block insert <page-id> --file notes.md --after <block-id>";
  // The rule covers positional arguments only. --after is required as well, but being a flag it is
  // checked in RunBlockInsert.
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->flags
      .String("after", 0, "", "Block ID to insert after (required)", &BlockInsertOptions::after)
      .String("type", 't', "paragraph", "Block type", &BlockInsertOptions::type)
      .String("lang", 0, "plain text", "Language for code blocks", &BlockInsertOptions::lang)
      .String("file", 0, "", "Read content from a Markdown file ('-' for standard input)",
              &BlockInsertOptions::file)
      .String("base-url", 0, "",
              "Absolute URL that relative links and images in --file are resolved against",
              &BlockInsertOptions::base_url);
  OnFlag(*cmd, "type", Values(content::CommandLineBlockTypes()));
  OnFlag(*cmd, "lang", CodeLanguages());
  cmd->args_completer = FirstArgumentByTitle("page");
  // Arguments are bound in this order: `insert P "New" --after B` sets parent to P and text to
  // New, while B arrives through the flag.
  SetRun<BlockInsertOptions>(*cmd, std::move(run),
                             {{&BlockInsertOptions::parent, &BlockInsertOptions::text}});
  return cmd;
}

}  // namespace quillet::commands
