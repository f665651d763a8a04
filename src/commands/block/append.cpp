/*
 * Turns text, a Markdown file or standard input into blocks and adds them at the end of a page or
 * block. The command object binds flags and arguments to the options; the run function then
 * resolves the parent, builds the whole block tree in memory and hands it over to be written. The
 * append request comes only after the parent ID and the content have both been accepted, so a
 * mistake in either adds nothing.
 */
#include <optional>
#include <string>

#include "commands/block/verbs.h"
#include "commands/completion_values.h"
#include "commands/progress_scope.h"
#include "commands/shared/block_content.h"
#include "content/append_children.h"
#include "content/write_blocks.h"
#include "core/try.h"
#include "util/resolve_id.h"

namespace quillet::commands {

Result<void> RunBlockAppend(const BlockAppendOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string parent_id, util::ResolveBlockIDArg(opts.parent));
  // The braces are filled by position, so text, file, type, lang and base_url have to stay in this
  // order.
  auto blocks =
      BlocksFromArguments(s.ctx(), {opts.text, opts.file, opts.type, opts.lang, opts.base_url});
  if (!blocks) return std::unexpected(blocks.error());
  // Content that gives no blocks, such as an empty file, ends here as an error before anything is
  // written; insert sends its empty list instead.
  if (blocks->empty()) return Fail("no content to append");

  // Held in an optional so that it can be ended before the function returns. The number shown is
  // the length of the top-level list, not the CountBlocks figure of the closing message.
  std::optional<ProgressScope> progress;
  progress.emplace(*client, "Appending " + std::to_string(blocks->size()) + " blocks", "");
  // The null pointer names no sibling to follow, which puts the blocks at the end; insert passes
  // an ID in this place.
  auto reply = content::AppendBlockTree(*client, parent_id, *blocks, nullptr);
  // Ends the progress display before the error or the result is written, so that the two do not
  // mix.
  progress.reset();
  if (!reply) return Wrap("append block", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.Write("✓ " + std::to_string(content::CountBlocks(*blocks)) + " block(s) appended\n" +
          CreatedBlockIDs(*reply));
  return {};
}

std::unique_ptr<cli::Command> NewBlockAppendCmd(RunFn<BlockAppendOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "append <parent-id|url> [text]";
  cmd->short_help = "Append blocks to a page";
  cmd->long_help =
      "Append content to a Notion page or block.\n"
      "Supports plain text, block types, and markdown files.\n\n"
      "Examples:\n"
      "  quillet block append <page-id> \"Hello world\"\n"
      "  quillet block append <page-id> --type heading1 \"Section Title\"\n"
      "  quillet block append <page-id> --type code --lang go \"fmt.Println()\"\n"
      "  quillet block append <page-id> --file notes.md\n"
      "  cat notes.md | quillet block append <page-id> --file -";
  // Only the parent is required, since --file can supply the content in place of the text
  // argument.
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->flags
      .String("type", 't', "paragraph", "Block type: " + content::CommandLineBlockTypeList(),
              &BlockAppendOptions::type)
      .String("lang", 0, "plain text", "Language for code blocks (e.g. go, python, bash)",
              &BlockAppendOptions::lang)
      .String("file", 0, "",
              "Read content from a Markdown file ('-' for standard input; see 'quillet help "
              "markdown')",
              &BlockAppendOptions::file)
      .String("base-url", 0, "",
              "Absolute URL that relative links and images in --file are resolved against",
              &BlockAppendOptions::base_url);
  OnFlag(*cmd, "type", Values(content::CommandLineBlockTypes()));
  OnFlag(*cmd, "lang", CodeLanguages());
  cmd->args_completer = FirstArgumentByTitle("page");
  // The members are listed in argument order: `append P "Hello"` sets parent to P and text to
  // Hello.
  SetRun<BlockAppendOptions>(*cmd, std::move(run),
                             {{&BlockAppendOptions::parent, &BlockAppendOptions::text}});
  return cmd;
}

}  // namespace quillet::commands
