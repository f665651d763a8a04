/*
 * Posts a new comment on a page and reports its ID. The run function resolves the page argument,
 * sends the text through the client and decodes the raw reply, then prints either JSON or a short
 * confirmation.
 */
#include "commands/comment/verbs.h"
#include "commands/completion_values.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

Result<void> RunCommentAdd(const CommentAddOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
  auto raw = client->AddComment(page_id, opts.text);
  if (!raw) return Wrap("add comment", raw.error());
  // By now the comment has been posted: a failure from here on concerns reading the reply, so
  // running the command again would post the text a second time.
  auto comment = client::DecodeObject(*raw);
  if (!comment) return Wrap("parse response", comment.error());

  if (s.JsonMode()) return s.PrintJSON(*comment, *raw);
  render::Title(s.ctx(), "✓", "Comment added");
  render::Field(s.ctx(), "ID", util::StringMember(*comment, "id"));
  return {};
}

std::unique_ptr<cli::Command> NewCommentAddCmd(RunFn<CommentAddOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add <page-id|url> <text>";
  cmd->short_help = "Add a comment to a page";
  cmd->long_help =
      "Add a comment to a Notion page.\n"
      "\n"
      "Examples:\n"
      "  quillet comment add 1429989fe8ac4effbc8f57f56486db54 \"This looks great!\"";
  // Text of several words has to be quoted in the shell to count as one argument.
  cmd->args = cli::ArgRule::Exactly(2);
  // Completes the page argument only; with no completer passed for later arguments, the text gets
  // no candidates.
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<CommentAddOptions>(*cmd, std::move(run),
                            {{&CommentAddOptions::page, &CommentAddOptions::text}});
  return cmd;
}

}  // namespace quillet::commands
