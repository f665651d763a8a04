#include <boost/json/object.hpp>
#include <string>

#include "commands/page/verbs.h"
#include "commands/progress_scope.h"
#include "content/block_tree.h"
#include "content/render_markdown.h"
#include "content/render_text.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace json = boost::json;

Result<void> RunPageView(const PageViewOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto page_id_arg = util::ResolveIDArg(opts.page);
  if (!page_id_arg) return std::unexpected(page_id_arg.error());
  const std::string page_id = std::move(*page_id_arg);
  auto page = client->GetPage(page_id);
  if (!page) return Wrap("get page", page.error());

  if (s.JsonMode()) {
    // Scripts get the first reply as the service sent it, has_more and cursor included.
    auto reply = client->GetBlockChildren(page_id, 100, "");
    if (!reply) return Wrap("get blocks", reply.error());
    json::object out;
    out["page"] = std::move(*page);
    out["blocks"] = std::move(*reply);
    return s.PrintJSON(out);
  }

  // A reader is shown the whole page, not its first hundred blocks.
  ProgressScope progress(*client, "Reading page", "blocks");
  auto blocks = content::fetchBlockChildren(*client, page_id, "", true);
  if (!blocks) return Wrap("get blocks", blocks.error());
  progress->Done();
  const std::string title = render::ExtractTitle(*page);
  std::string text;
  if (s.MarkdownMode()) {
    if (auto nested = content::fetchNestedBlocks(*client, *blocks, content::kMarkdownDepth - 1); !nested)
      return Wrap("get blocks", nested.error());
    text = "# " + title + "\n\n";
    content::RenderMarkdown(text, *blocks);
    s.Write(text);
    return {};
  }
  render::Title(s.ctx(), "📄", title);
  render::Separator(s.ctx());
  const json::value* edited = page->if_contains("last_edited_time");
  render::Subtitle(s.ctx(),
                   "Last edited: " + std::string(edited != nullptr && edited->is_string()
                                                     ? std::string_view(edited->get_string())
                                                     : std::string_view()));
  text = "\n";
  content::renderBlockList(text, *blocks, 0, false);
  s.Write(text);
  return {};
}

std::unique_ptr<cli::Command> NewPageViewCmd(RunFn<PageViewOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "view <page-id|url>";
  cmd->short_help = "View a page's content";
  cmd->long_help =
      "Display a Notion page's content as readable text.\n"
      "With --format md the page is Markdown (see 'quillet help markdown'), nested blocks\n"
      "included down to 10 levels.\n\n"
      "Examples:\n"
      "  quillet page view abc123\n"
      "  quillet page view https://www.notion.so/My-Page-abc123\n"
      "  quillet page view abc123 --format json\n"
      "  quillet page view abc123 --format md";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->formats = kMarkdownFormats;
  SetRun<PageViewOptions>(*cmd, std::move(run), {{&PageViewOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
