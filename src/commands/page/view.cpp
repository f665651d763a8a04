/*
 * Shows one page, or the database whose ID was given in its place, as JSON, Markdown or text.
 * RunPageView fetches the page and falls back to a database view if that fails. JSON output then
 * needs one more request for the first blocks, while the other two forms read all top-level blocks
 * and their nested ones under a progress line before writing anything. Markdown is the title and
 * the blocks; text adds the edit time and, for a database row, its properties.
 */
#include <boost/json/object.hpp>
#include <string>

#include "commands/completion_values.h"
#include "commands/page/verbs.h"
#include "commands/progress_scope.h"
#include "commands/shared/database_view.h"
#include "commands/shared/page_or_database.h"
#include "content/block_tree.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "core/try.h"
#include "properties/value.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

// A database row's properties (its title aside) as "name: value" lines before its content.
void WriteRowProperties(const Context& ctx, const json::object& page) {
  const json::object* parent = util::ObjectMember(page, "parent");
  const std::string parent_type = parent != nullptr ? util::StringMember(*parent, "type") : "";
  // A row's parent may be given as a database or as a data source, so both count. A page under
  // another page has the type page_id and prints nothing here, as does one without a parent
  // object.
  if (parent_type != "database_id" && parent_type != "data_source_id") return;
  const json::object* props = util::ObjectMember(page, "properties");
  if (props == nullptr || props->empty()) return;
  ctx.Out() << "\n";
  for (const auto& kv : *props) {
    const json::object* prop = kv.value().if_object();
    // The title is found by its type because each database can name that column differently.
    // RunPageView has already printed it as the heading.
    if (prop == nullptr || util::StringMember(*prop, "type") == "title") continue;
    render::Field(ctx, kv.key(), properties::ExtractPropertyValue(kv.value()));
  }
}

}  // namespace

Result<void> RunPageView(const PageViewOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
  auto page = client->GetPage(page_id);
  if (!page) {
    // A database's ID: shown as db view shows it.
    if (auto database = DatabaseInstead(*client, page_id, page.error())) {
      // Under 2026-03-11 the container holds no schema: its sources show it.
      if (client->SpeaksLatest()) return ShowDatabaseSources(*client, page_id, "", s);
      return ShowDatabase(*database, s);
    }
    // With no database to show either, the error reported is the one from the page request.
    return Wrap("get page", page.error());
  }

  if (s.JsonMode()) {
    // Scripts get the first reply as the service sent it, has_more and cursor included.
    auto reply = client->GetBlockChildren(page_id, 100, "");
    if (!reply) return Wrap("get blocks", reply.error());
    json::object out;
    // Moving out of both replies is fine here because this branch returns and nothing below reads
    // them.
    out["page"] = std::move(*page);
    out["blocks"] = std::move(*reply);
    return s.PrintJSON(out);
  }

  // A reader is shown the whole page, not its first hundred blocks.
  ProgressScope progress(*client, "Reading page", "blocks");
  // The progress line must exist before this call, since its constructor registers it with the
  // client. Its destructor unregisters it on each return below, the error returns included.
  auto blocks = content::FetchBlockChildren(*client, page_id, "", true);
  if (!blocks) return Wrap("get blocks", blocks.error());
  // Text and Markdown show the tree to the same depth.
  if (auto nested = content::FetchNestedBlocks(*client, *blocks, content::kMarkdownDepth - 1);
      !nested)
    return Wrap("get blocks", nested.error());
  // Ended by hand before the first output, so that the line is erased before the page is written;
  // the destructor runs only after that.
  progress->Done();
  const std::string title = render::ExtractTitle(*page);
  std::string text;
  if (s.MarkdownMode()) {
    // The title is a page property and not a block, so rendering the blocks alone would leave it
    // out. Row properties and the edit time are not part of this form.
    text = "# " + title + "\n\n";
    content::RenderMarkdown(text, *blocks);
    s.Write(text);
    return {};
  }
  render::Title(s.ctx(), "📄", title);
  render::Separator(s.ctx());
  // A missing or non-string time leaves the label with nothing after it instead of failing the
  // view.
  const json::value* edited = page->if_contains("last_edited_time");
  render::Subtitle(s.ctx(),
                   "Last edited: " + std::string(edited != nullptr && edited->is_string()
                                                     ? std::string_view(edited->get_string())
                                                     : std::string_view()));
  // This writes straight to the output while the blocks are first collected in text, so it has to
  // run before text is written for the properties to come first.
  WriteRowProperties(s.ctx(), *page);
  text = "\n";
  content::RenderBlockList(text, *blocks, 0, true, content::TextStyle{.color = s.ctx().color});
  // Already made safe piece by piece, our styles and links added after: written as it is.
  s.ctx().Out().write(text.data(), static_cast<std::streamsize>(text.size()));
  return {};
}

std::unique_ptr<cli::Command> NewPageViewCmd(RunFn<PageViewOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <page-id|url>";
  cmd->short_help = "View a page's content";
  cmd->long_help =
      "Display a Notion page's content as readable text, nested blocks included down to\n"
      "10 levels: tables as grids, and on a terminal the text's styles, colours and links\n"
      "(elsewhere, or with NO_COLOR, a link's address follows it in brackets). A database\n"
      "row shows its properties first.\n"
      "With --format md the page is Markdown (see 'quillet help markdown'), as deep.\n\n"
      "Examples:\n"
      "  quillet page view 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet page view https://www.notion.so/My-Page-1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet page view 1429989fe8ac4effbc8f57f56486db54 --format json\n"
      "  quillet page view 1429989fe8ac4effbc8f57f56486db54 --format md";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->formats = kMarkdownFormats;
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<PageViewOptions>(*cmd, std::move(run), {{&PageViewOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
