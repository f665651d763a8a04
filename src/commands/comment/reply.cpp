/*
 * Answers an existing comment by posting a new one into the same discussion. It takes two requests
 * in a fixed order: a GET of the original comment, which yields the discussion_id, then a POST
 * that carries this ID with the text. What is printed at the end describes the new reply, not the
 * original.
 */
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "commands/comment/verbs.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::commands {

// A reply goes into the thread of the comment it answers, so that comment is read first.
Result<void> RunCommentReply(const CommentReplyOptions& opts, Session& s) {
  // The argument is checked before anything is sent, and the checked form is what goes into the
  // path and the messages.
  auto checked_id = util::PlainIDArg(opts.comment);
  if (!checked_id) return std::unexpected(checked_id.error());
  QUILLET_TRY(client::Client * client, s.Client());
  const std::string& comment_id = *checked_id;
  auto raw = client->Get("/v1/comments/" + util::PathEscape(comment_id));
  if (!raw) return Wrap("get comment", raw.error());
  auto original = client::DecodeObject(*raw);
  if (!original) return Wrap("parse comment", original.error());

  const std::string discussion_id = util::StringMember(*original, "discussion_id");
  // Stops before the POST: without a discussion_id there is no thread to name in the body.
  if (discussion_id.empty()) {
    return Fail("could not find discussion_id on comment " + comment_id);
  }

  boost::json::object body;
  body["discussion_id"] = discussion_id;
  body["rich_text"] = util::PlainRichText(opts.text);
  auto posted = client->Post("/v1/comments", body);
  // The wrap texts tell the steps apart: "get comment" and "parse comment" mean nothing was
  // posted, while "parse response" comes after the POST has succeeded, so a retry could post the
  // reply twice.
  if (!posted) return Wrap("post reply", posted.error());
  auto reply = client::DecodeObject(*posted);
  if (!reply) return Wrap("parse response", reply.error());

  if (s.JsonMode()) return s.PrintJSON(*reply, *posted);
  render::Title(s.ctx(), "✓", "Reply added");
  render::Field(s.ctx(), "ID", util::StringMember(*reply, "id"));
  // This is the thread ID read from the original comment, not a member of the new reply.
  render::Field(s.ctx(), "Discussion", discussion_id);
  return {};
}

std::unique_ptr<cli::Command> NewCommentReplyCmd(RunFn<CommentReplyOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "reply <comment-id> <text>";
  cmd->short_help = "Reply to a comment in the same thread";
  cmd->long_help =
      "Reply to an existing comment in the same discussion thread.\n"
      "The reply will appear in the same thread as the original comment.\n"
      "\n"
      "Examples:\n"
      "  quillet comment reply 1429989fe8ac4effbc8f57f56486db54 \"Thanks for the feedback!\"\n"
      "  quillet comment reply 1429989fe8ac4effbc8f57f56486db54 \"I'll look into this.\"";
  cmd->args = cli::ArgRule::Exactly(2);
  // The order of the members is the order of the arguments: the comment ID first, then the text.
  SetRun<CommentReplyOptions>(*cmd, std::move(run),
                              {{&CommentReplyOptions::comment, &CommentReplyOptions::text}});
  return cmd;
}

}  // namespace quillet::commands
