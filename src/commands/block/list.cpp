/*
 * Lists the children of a page or block as NDJSON, JSON, Markdown or styled text. The depth is
 * settled first and holds for all of these forms. NDJSON then runs a cursor loop that completes
 * and prints one page at a time, while the other forms collect the whole list, add the nested
 * blocks to it in place and print once at the end. So an error in the collecting forms leaves no
 * partial listing, whereas NDJSON may already have written earlier pages.
 */
#include <algorithm>
#include <boost/json/object.hpp>
#include <climits>
#include <string>

#include "client/paginate.h"
#include "commands/block/verbs.h"
#include "commands/completion_values.h"
#include "commands/cursor_list.h"
#include "commands/progress_scope.h"
#include "content/block_tree.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "core/try.h"
#include "render/json.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace json = boost::json;

// Deeper trees than any page holds; the bound keeps a tree that never ends from being
// fetched without end.
constexpr std::int64_t kMaxDepth = 64;

Result<void> RunBlockList(const BlockListOptions& opts, Session& s) {
  // --depth 64 passes and 65 is refused, before the client is asked for. Values below 1 are not
  // refused: negative ones are clamped to 0 further down, which fetches the same as 1.
  if (opts.depth && *opts.depth > kMaxDepth)
    return Fail(ErrorKind::kUsage, "invalid --depth " + std::to_string(*opts.depth) + ": at most " +
                                       std::to_string(kMaxDepth));
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string parent_id, util::ResolveBlockIDArg(opts.parent));
  const bool all = opts.all;
  const std::string cursor = opts.cursor;
  // JSON output takes precedence over --md.
  const bool markdown = !s.JsonMode() && (opts.md || s.MarkdownMode());
  // Text and Markdown show nesting, so they fetch the tree unless told how deep to go; JSON
  // gives the level asked for.
  const int depth = !opts.depth
                        ? (s.JsonMode() ? 1 : content::kMarkdownDepth)
                        : static_cast<int>(std::clamp<std::int64_t>(*opts.depth, 0, kMaxDepth));

  // Handled before the progress display is created, because this branch writes output while it is
  // still fetching.
  if (s.NdjsonMode()) {
    // Each page is written once its blocks (and their children, with --depth) are in.
    auto fetch = [&](const std::string& at) {
      // 100 is the largest page size the Notion API accepts, which keeps the number of requests
      // low.
      return client->GetBlockChildren(parent_id, 100, at);
    };
    // The loop starts at the cursor the user gave; `all` tells it whether to go on past the first
    // page.
    return client::RunCursorLoop(cursor, all, fetch, [&](json::object& reply) -> Result<void> {
      json::value* results = reply.if_contains("results");
      // The nested blocks are added to the array inside `reply`, so the print call below sees
      // them. A reply without a results array skips this step and is passed on unchanged.
      if (depth > 1 && results != nullptr && results->is_array()) {
        if (auto nested = content::FetchNestedBlocks(*client, results->get_array(), depth - 1);
            !nested)
          return std::unexpected(nested.error());
      }
      return PrintResultLines(s, reply);
    });
  }
  ProgressScope progress(*client, "Reading blocks", "blocks");
  auto blocks = content::FetchBlockChildren(*client, parent_id, cursor, all);
  if (!blocks) return std::unexpected(blocks.error());
  // depth includes the level already fetched: --depth 3 asks for 2 more levels, while 1 or 0 asks
  // for none and still lists the direct children.
  if (depth > 1) {
    if (auto nested = content::FetchNestedBlocks(*client, *blocks, depth - 1); !nested)
      return std::unexpected(nested.error());
  }
  // Ends the display before any output, since the scope itself lives until the function returns.
  progress->Done();

  if (s.JsonMode()) {
    json::object out;
    // Moves the array instead of copying a tree that may be large; `blocks` must not be read after
    // this.
    out["results"] = std::move(*blocks);
    return s.PrintJSON(out);
  }
  std::string text;
  if (markdown) {
    content::RenderMarkdown(text, *blocks);
    // Markdown goes through Write, unlike the text listing below, which carries our own styles and
    // is written directly.
    s.Write(text);
    return {};
  }
  content::RenderBlockList(text, *blocks, 0, true, content::TextStyle{.color = s.ctx().color});
  // Already made safe piece by piece, our styles and links added after: written as it is.
  s.ctx().Out().write(text.data(), static_cast<std::streamsize>(text.size()));
  return {};
}

std::unique_ptr<cli::Command> NewBlockListCmd(RunFn<BlockListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <parent-id|url>";
  cmd->short_help = "List child blocks";
  cmd->long_help =
      "List all child blocks of a page or block.\n\n"
      "Nested blocks are shown down to 10 levels (JSON: the direct children only); --depth\n"
      "sets how deep, at most 64 levels.\n\n"
      "Examples:\n"
      "  quillet block list <page-id>\n"
      "  quillet block list <page-id> --format json\n"
      "  quillet block list <page-id> --all\n"
      "  quillet block list <page-id> --depth 2\n"
      "  quillet block list <page-id> --md";
  cmd->args = cli::ArgRule::Exactly(1);
  // RunBlockList recognizes a missing --depth by an empty opts.depth and then chooses by output
  // mode: 1 for JSON, kMarkdownDepth for text and Markdown.
  cmd->flags.String("cursor", 0, "", "Pagination cursor", &BlockListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &BlockListOptions::all)
      .Int("depth", 0, 1, "Depth of nested blocks to fetch (default 10; JSON: 1)",
           &BlockListOptions::depth)
      .Bool("md", 0, false, "Output as Markdown", &BlockListOptions::md);
  cmd->formats = kMarkdownFormats;
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<BlockListOptions>(*cmd, std::move(run), {{&BlockListOptions::parent}});
  return cmd;
}

}  // namespace quillet::commands
