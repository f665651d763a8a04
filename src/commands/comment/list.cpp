#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "client/paginate.h"
#include "commands/comment/comment_text.h"
#include "commands/comment/verbs.h"
#include "commands/reply_text.h"
#include "commands/root.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

// The cursor loop: one page, or with --all every page. Nothing is printed until the last page
// has arrived, so a failure on any page leaves only the error.
Result<void> runCommentList(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string block_id = util::ResolveID(inv.args[0]);
  const bool all = inv.flags.Bool("all");
  const bool json = JsonMode(inv);

  boost::json::object first_reply;
  boost::json::array comments;
  auto fetch = [&](const std::string& cursor) -> Result<boost::json::object> {
    auto page = client->ListComments(block_id, 100, cursor);
    if (!page) return Wrap("list comments", page.error());
    return page;
  };
  auto sink = [&](boost::json::object& reply) -> Result<void> {
    if (json && !all) {
      first_reply = std::move(reply);
      return {};
    }
    if (auto* results = reply.if_contains("results"); results && results->is_array()) {
      for (auto& element : results->as_array()) comments.push_back(std::move(element));
    }
    return {};
  };
  if (auto done = client::RunCursorLoop(inv.flags.String("cursor"), all, fetch, sink); !done) {
    return done;
  }

  if (json && !all) return render::JSON(inv.ctx, first_reply);
  if (json) {
    // A list that collected nothing is written as null, not as an empty array.
    boost::json::object out;
    out["results"] = comments.empty() ? boost::json::value(nullptr)
                                      : boost::json::value(std::move(comments));
    return render::JSON(inv.ctx, out);
  }
  if (comments.empty()) {
    inv.ctx.Out() << "No comments found.\n";
    return {};
  }
  for (const auto& element : comments) {
    const auto* comment = element.if_object();
    if (comment == nullptr) continue;
    render::Field(inv.ctx, "Comment", CommentText(*comment));
    render::Subtitle(inv.ctx, "  ID: " + ReadString(*comment, "id") +
                                  "  Created: " + DateOf(ReadString(*comment, "created_time")));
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
