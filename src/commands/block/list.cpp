#include <algorithm>
#include <boost/json/object.hpp>
#include <climits>
#include <string>

#include "commands/block/shared.h"
#include "commands/block/verbs.h"
#include "commands/root.h"
#include "content/block_tree.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "render/json.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

Result<void> runBlockList(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string parent_id = util::ResolveID(inv.args[0]);
  const bool all = inv.flags.Bool("all");
  const std::string cursor = inv.flags.String("cursor");
  const bool markdown = !JsonMode(inv) && (inv.flags.Bool("md") || MarkdownMode(inv));
  // Markdown shows nesting, so it fetches the tree unless told how deep to go.
  const int depth =
      markdown && !inv.flags.Changed("depth")
          ? content::kMarkdownDepth
          : static_cast<int>(std::clamp<std::int64_t>(inv.flags.Int("depth"), 0, INT_MAX));

  auto blocks = content::fetchBlockChildren(*client, parent_id, cursor, all);
  if (!blocks) return std::unexpected(blocks.error());
  if (depth > 1) content::fetchNestedBlocks(*client, *blocks, depth - 1);

  if (JsonMode(inv)) {
    json::object out;
    out["results"] = content::ListOrNull(std::move(*blocks));
    return render::JSON(inv.ctx, out);
  }
  std::string text;
  if (markdown) {
    content::RenderMarkdown(text, *blocks);
  } else {
    content::renderBlockList(text, *blocks, 0, true);
  }
  WriteOut(inv, text);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewBlockListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <parent-id|url>";
  cmd->short_help = "List child blocks";
  cmd->long_help =
      "List all child blocks of a page or block.\n\n"
      "Examples:\n"
      "  quillet block list <page-id>\n"
      "  quillet block list <page-id> --format json\n"
      "  quillet block list <page-id> --all\n"
      "  quillet block list <page-id> --depth 2\n"
      "  quillet block list <page-id> --md\n\n"
      "With --md the blocks are fetched 10 levels deep unless --depth says otherwise.";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("cursor", 0, "", "Pagination cursor")
      .Bool("all", 0, false, "Fetch all pages of results")
      .Int("depth", 0, 1, "Depth of nested blocks to fetch (default 1; 10 with --md)")
      .Bool("md", 0, false, "Output as Markdown");
  cmd->run = runBlockList;
  return cmd;
}

}  // namespace quillet::commands
