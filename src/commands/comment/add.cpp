#include "commands/comment/verbs.h"
#include "commands/reply_fields.h"
#include "commands/root.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

Result<void> runCommentAdd(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string page_id = util::ResolveID(inv.args[0]);
  auto raw = client->AddComment(page_id, inv.args[1]);
  if (!raw) return Wrap("add comment", raw.error());
  auto comment = client::DecodeObject(*raw);
  if (!comment) return Wrap("parse response", comment.error());

  if (JsonMode(inv)) return render::JSON(inv.ctx, *comment);
  render::Title(inv.ctx, "✓", "Comment added");
  render::Field(inv.ctx, "ID", StringMember(*comment, "id"));
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewCommentAddCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add <page-id|url> <text>";
  cmd->short_help = "Add a comment to a page";
  cmd->long_help =
      "Add a comment to a Notion page.\n"
      "\n"
      "Examples:\n"
      "  quillet comment add abc123 \"This looks great!\"";
  cmd->args = cli::ArgRule::Exactly(2);
  cmd->run = runCommentAdd;
  return cmd;
}

}  // namespace quillet::commands
