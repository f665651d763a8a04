/*
 * Lists the comments of a page or block. Paging and the JSON modes are left to CollectList, which
 * calls back for each page it wants; this code supplies the request and prints the comments when
 * they are handed back for plain output. The flags set where the listing starts and whether it
 * goes on through further pages.
 */
#include "commands/comment/comment_text.h"
#include "commands/comment/verbs.h"
#include "commands/completion_values.h"
#include "commands/cursor_list.h"
#include "core/try.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

Result<void> RunCommentList(const CommentListOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string block_id, util::ResolveIDArg(opts.block));
  // The result has three outcomes: an error, an empty optional when the output is already printed,
  // or the array to print here. Hence the two checks below, in this order, before the array is
  // touched.
  auto comments = CollectList(s, opts.cursor, opts.all,
                              [&](const std::string& cursor) -> Result<boost::json::object> {
                                // Asks for up to 100 comments per request, starting at the cursor
                                // the paging loop passes in.
                                auto page = client->ListComments(block_id, 100, cursor);
                                if (!page) return Wrap("list comments", page.error());
                                return page;
                              });
  if (!comments) return std::unexpected(comments.error());
  if (!*comments) return {};  // JSON mode: printed already

  if ((*comments)->empty()) {
    s.ctx().Out() << "No comments found.\n";
    return {};
  }
  for (const auto& element : **comments) {
    const auto* comment = element.if_object();
    // An element that isn't a JSON object is skipped, so one odd entry doesn't stop the listing.
    if (comment == nullptr) continue;
    render::Field(s.ctx(), "Comment", CommentText(*comment));
    // Shows the date without the time, whereas the get verb prints created_time in full.
    render::Subtitle(s.ctx(), "  ID: " + util::StringMember(*comment, "id") + "  Created: " +
                                  DatePart(util::StringMember(*comment, "created_time")));
    s.ctx().Out() << "\n";
  }
  return {};
}

std::unique_ptr<cli::Command> NewCommentListCmd(RunFn<CommentListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list <page-id|url>";
  cmd->short_help = "List comments on a page";
  cmd->long_help =
      "List all comments on a Notion page or block.\n"
      "\n"
      "Examples:\n"
      "  quillet comment list 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet comment list 1429989fe8ac4effbc8f57f56486db54 --format json\n"
      "  quillet comment list 1429989fe8ac4effbc8f57f56486db54 --all";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("cursor", 0, "", "Pagination cursor", &CommentListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &CommentListOptions::all);
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<CommentListOptions>(*cmd, std::move(run), {{&CommentListOptions::block}});
  return cmd;
}

}  // namespace quillet::commands
