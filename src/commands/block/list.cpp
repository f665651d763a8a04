#include <algorithm>
#include <boost/json/object.hpp>
#include <climits>
#include <string>

#include "commands/block/verbs.h"
#include "content/block_tree.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "render/json.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace json = boost::json;

// Deeper trees than any page holds; the bound keeps a tree that never ends from being
// fetched without end.
constexpr std::int64_t kMaxDepth = 64;

Result<void> RunBlockList(const BlockListOptions& opts, Session& s) {
  if (opts.depth > kMaxDepth)
    return Fail(ErrorKind::kUsage, "invalid --depth " + std::to_string(opts.depth) + ": at most " +
                                       std::to_string(kMaxDepth));
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  const std::string parent_id = util::ResolveID(opts.parent);
  const bool all = opts.all;
  const std::string cursor = opts.cursor;
  const int depth = static_cast<int>(std::clamp<std::int64_t>(opts.depth, 0, kMaxDepth));

  auto blocks = content::fetchBlockChildren(*client, parent_id, cursor, all);
  if (!blocks) return std::unexpected(blocks.error());
  if (depth > 1) content::fetchNestedBlocks(*client, *blocks, depth - 1);

  if (s.JsonMode()) {
    json::object out;
    out["results"] = content::ListOrNull(std::move(*blocks));
    return render::JSON(s.ctx(), out);
  }
  const bool markdown = opts.md || s.MarkdownMode();
  std::string text;
  for (const json::value& element : *blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    if (markdown) {
      content::renderBlockMarkdown(text, *block, 0);
    } else {
      content::renderBlockRecursive(text, *block, 0);
    }
  }
  s.Write(text);
  return {};
}

std::unique_ptr<cli::Command> NewBlockListCmd(RunFn<BlockListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <parent-id|url>";
  cmd->short_help = "List child blocks";
  cmd->long_help =
      "List all child blocks of a page or block.\n\n"
      "With --depth, nested blocks are fetched too, at most 64 levels deep.\n\n"
      "Examples:\n"
      "  quillet block list <page-id>\n"
      "  quillet block list <page-id> --format json\n"
      "  quillet block list <page-id> --all\n"
      "  quillet block list <page-id> --depth 2";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("cursor", 0, "", "Pagination cursor", &BlockListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &BlockListOptions::all)
      .Int("depth", 0, 1, "Depth of nested blocks to fetch (default 1)", &BlockListOptions::depth)
      .Bool("md", 0, false, "Output as Markdown", &BlockListOptions::md);
  SetRun<BlockListOptions>(*cmd, std::move(run), {{&BlockListOptions::parent}});
  return cmd;
}

}  // namespace quillet::commands
