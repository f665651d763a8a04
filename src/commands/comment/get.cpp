/*
 * Fetches one comment by its ID and prints it as JSON or as labelled fields. The argument is
 * checked first, then the client is obtained, and the raw reply is decoded before either form of
 * output.
 */
#include "commands/comment/comment_text.h"
#include "commands/comment/verbs.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

// The comment ID must be an ID; it is escaped into the path.
Result<void> RunCommentGet(const CommentGetOptions& opts, Session& s) {
  // Checked before the client is obtained, so a malformed ID is reported without needing a client
  // or a request.
  auto comment_id = util::PlainIDArg(opts.comment);
  if (!comment_id) return std::unexpected(comment_id.error());
  QUILLET_TRY(client::Client * client, s.Client());
  auto raw = client->Get("/v1/comments/" + util::PathEscape(*comment_id));
  if (!raw) return Wrap("get comment", raw.error());
  auto comment = client::DecodeObject(*raw);
  if (!comment) return std::unexpected(comment.error());

  // JSON output ends here; the fields below are for the other modes and show just the text, the ID
  // and the creation time.
  if (s.JsonMode()) return s.PrintJSON(*comment, *raw);
  render::Field(s.ctx(), "Comment", CommentText(*comment));
  render::Field(s.ctx(), "ID", util::StringMember(*comment, "id"));
  render::Field(s.ctx(), "Created", util::StringMember(*comment, "created_time"));
  return {};
}

std::unique_ptr<cli::Command> NewCommentGetCmd(RunFn<CommentGetOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <comment-id>";
  cmd->short_help = "Get a comment by ID";
  cmd->long_help =
      "Retrieve a single comment by its ID.\n"
      "\n"
      "Examples:\n"
      "  quillet comment get 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet comment get 1429989fe8ac4effbc8f57f56486db54 --format json";
  cmd->args = cli::ArgRule::Exactly(1);
  // Binds the single positional argument to the comment field, which the run function reads as the
  // ID.
  SetRun<CommentGetOptions>(*cmd, std::move(run), {{&CommentGetOptions::comment}});
  return cmd;
}

}  // namespace quillet::commands
