#include "commands/comment/comment_text.h"
#include "commands/comment/verbs.h"
#include "commands/cursor_list.h"
#include "commands/reply_fields.h"
#include "commands/root.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

Result<void> runCommentList(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string block_id = util::ResolveID(inv.args[0]);
  auto comments = CollectList(inv, inv.flags.String("cursor"), inv.flags.Bool("all"),
                              [&](const std::string& cursor) -> Result<boost::json::object> {
                                auto page = client->ListComments(block_id, 100, cursor);
                                if (!page) return Wrap("list comments", page.error());
                                return page;
                              });
  if (!comments) return std::unexpected(comments.error());
  if (!*comments) return {};  // JSON mode: printed already

  if ((*comments)->empty()) {
    inv.ctx.Out() << "No comments found.\n";
    return {};
  }
  for (const auto& element : **comments) {
    const auto* comment = element.if_object();
    if (comment == nullptr) continue;
    render::Field(inv.ctx, "Comment", CommentText(*comment));
    render::Subtitle(inv.ctx, "  ID: " + StringMember(*comment, "id") + "  Created: " +
                                  DatePart(StringMember(*comment, "created_time")));
    inv.ctx.Out() << "\n";
  }
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewCommentListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <page-id|url>";
  cmd->short_help = "List comments on a page";
  cmd->long_help =
      "List all comments on a Notion page or block.\n"
      "\n"
      "Examples:\n"
      "  quillet comment list abc123\n"
      "  quillet comment list abc123 --format json\n"
      "  quillet comment list abc123 --all";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("cursor", 0, "", "Pagination cursor")
      .Bool("all", 0, false, "Fetch all pages of results");
  cmd->run = runCommentList;
  return cmd;
}

}  // namespace quillet::commands
