#include "commands/comment/comment_text.h"
#include "commands/comment/verbs.h"
#include "commands/reply_fields.h"
#include "commands/root.h"
#include "render/json.h"
#include "render/output.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

// Comment IDs are used as typed (no link resolution), but escaped into the path.
Result<void> runCommentGet(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  auto raw = client->Get("/v1/comments/" + util::PathEscape(inv.args[0]));
  if (!raw) return Wrap("get comment", raw.error());
  auto comment = client::DecodeObject(*raw);
  if (!comment) return std::unexpected(comment.error());

  if (JsonMode(inv)) return render::JSON(inv.ctx, *comment);
  render::Field(inv.ctx, "Comment", CommentText(*comment));
  render::Field(inv.ctx, "ID", StringMember(*comment, "id"));
  render::Field(inv.ctx, "Created", StringMember(*comment, "created_time"));
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewCommentGetCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <comment-id>";
  cmd->short_help = "Get a comment by ID";
  cmd->long_help =
      "Retrieve a single comment by its ID.\n"
      "\n"
      "Examples:\n"
      "  quillet comment get abc123\n"
      "  quillet comment get abc123 --format json";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = runCommentGet;
  return cmd;
}

}  // namespace quillet::commands
