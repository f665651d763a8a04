/*
 * Fetches one block and shows it as JSON or as a short header followed by its rendered content.
 * JSON mode ends after the first request and prints the block without its nested content. The text
 * path goes on to fetch the children, stores them in the block under `_children`, and renders the
 * block and its contents from that one object.
 */
#include <boost/json/object.hpp>
#include <string>

#include "commands/block/verbs.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace json = boost::json;

Result<void> RunBlockGet(const BlockGetOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string block_id, util::ResolveBlockIDArg(opts.block));
  auto block = client->GetBlock(block_id);
  if (!block) return Wrap("get block", block.error());
  if (s.JsonMode()) return s.PrintJSON(*block);

  // An own copy of the type, so it stays valid when `_children` is added to the block further
  // down.
  const std::string type(content::BlockType(*block));
  const json::value* id = block->if_contains("id");
  const json::value* has_children = block->if_contains("has_children");
  render::Title(s.ctx(), "🧱", "Block: " + type);
  // get_string() does not check the kind of the value, so the null and is_string() tests must come
  // first. A missing ID is shown as an empty field.
  render::Field(s.ctx(), "ID",
                id != nullptr && id->is_string() ? std::string(id->get_string()) : "");
  render::Field(s.ctx(), "Type", type);
  // A has_children that is absent or not a boolean counts as false, and then no children are
  // requested.
  const bool children =
      has_children != nullptr && has_children->is_bool() && has_children->get_bool();
  render::Field(s.ctx(), "Has Children", children ? "true" : "false");
  // What the block holds (a toggle's contents, a table's rows) is shown below it, as deep as
  // page view goes; a child page's blocks are a page of their own.
  if (children && type != "child_page" && type != "child_database") {
    // The empty cursor starts at the first child, and true asks for all pages, so a long table or
    // toggle is not cut off after one page.
    auto kids = content::FetchBlockChildren(*client, block_id, "", true);
    if (!kids) return Wrap("get blocks", kids.error());
    // The direct children just fetched are the first level, hence the - 1: of the 10 levels the
    // help text promises, 9 are left to fetch. A failure here gives up the whole content instead
    // of showing part of it, though the header fields are already out.
    if (auto nested = content::FetchNestedBlocks(*client, *kids, content::kMarkdownDepth - 1);
        !nested)
      return Wrap("get blocks", nested.error());
    (*block)["_children"] = std::move(*kids);
  }
  // The line break sets the content apart from the fields above it.
  std::string text = "\n";
  content::RenderBlockRecursive(text, *block, 0, 1, content::TextStyle{.color = s.ctx().color});
  // Already made safe piece by piece, our styles and links added after: written as it is.
  s.ctx().Out().write(text.data(), static_cast<std::streamsize>(text.size()));
  return {};
}

std::unique_ptr<cli::Command> NewBlockGetCmd(RunFn<BlockGetOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <block-id|url>";
  cmd->short_help = "Get a specific block";
  cmd->long_help =
      "Retrieve a single block by ID. As text, what it holds (a toggle's contents, a\n"
      "table's rows) is shown below it, nested blocks down to 10 levels.\n\n"
      "Examples:\n"
      "  quillet block get 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet block get 1429989fe8ac4effbc8f57f56486db54 --format json";
  cmd->args = cli::ArgRule::Exactly(1);
  SetRun<BlockGetOptions>(*cmd, std::move(run), {{&BlockGetOptions::block}});
  return cmd;
}

}  // namespace quillet::commands
