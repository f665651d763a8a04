// list_comments and add_comment.
#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"
#include "content/rich_text_markdown.h"
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Flattens one comment of the reply into the fields of the output schema. The author is the
// creator's id, and stays empty when created_by is missing or not an object.
json::object CommentOf(const json::object& comment) {
  std::string text;
  content::AppendRichTextMarkdown(text, comment.if_contains("rich_text"));
  std::string author;
  if (const json::value* by = comment.if_contains("created_by"); by && by->is_object())
    author = StringOf(by->get_object(), "id");
  return {{"id", StringOf(comment, "id")},
          {"discussion_id", StringOf(comment, "discussion_id")},
          {"author", author},
          {"created", StringOf(comment, "created_time")},
          {"text", text}};
}

// Fetches one page of comments per call; the client passes next_cursor back as cursor to get the
// next one.
Result<json::object> ListComments(CallContext& call, const json::object& args) {
  auto id = IdArg(args, "id");
  if (!id) return std::unexpected(id.error());
  auto reply = call.Client().ListComments(*id, 100, StringArg(args, "cursor"));
  if (!reply) return Wrap("list comments", reply.error());
  json::array comments;
  // A reply without a results array gives an empty list, not an error, and entries that are not
  // objects are skipped.
  if (const json::value* results = reply->if_contains("results"); results && results->is_array()) {
    for (const json::value& c : results->get_array()) {
      if (c.is_object()) comments.emplace_back(CommentOf(c.get_object()));
    }
  }
  return json::object{{"comments", std::move(comments)}, {"next_cursor", NextCursor(*reply)}};
}

Result<json::object> AddComment(CallContext& call, const json::object& args) {
  json::object body;
  const std::string discussion = StringArg(args, "discussion_id");
  // A discussion_id decides where the comment goes: when both are given, page is not looked at.
  if (!discussion.empty()) {
    if (!util::IsNotionID(discussion)) return BadArg("discussion_id", "not a Notion ID");
    body["discussion_id"] = discussion;
  } else {
    auto page = IdArg(args, "page");
    // The error from IdArg is replaced by one that names both ways to say where the comment
    // belongs.
    if (!page) return BadArg("page", "a page (or a discussion_id) is required");
    body["parent"] = {{"page_id", *page}};
  }
  // Trimmed before the test, so text of nothing but whitespace is refused before any request is
  // made.
  const std::string text(util::TrimSpace(StringArg(args, "text")));
  if (text.empty()) return BadArg("text", "must not be empty");
  body["rich_text"] = content::MarkdownToRichText(text);
  auto reply = call.Client().Post("/v1/comments", body);
  if (!reply) return Wrap("add comment", reply.error());
  // The comment has been posted by now, so an error from here on means an unreadable reply, not
  // that nothing was added.
  auto comment = client::DecodeObject(*reply);
  if (!comment) return Wrap("parse response", comment.error());
  return json::object{{"id", StringOf(*comment, "id")},
                      {"discussion_id", StringOf(*comment, "discussion_id")}};
}

}  // namespace

Tool ListCommentsTool() {
  return {
      "list_comments",
      "Open comments on a page or block, text as Markdown.",
      ParseSchema(
          R"({"type":"object","properties":{"id":{"type":"string"},"cursor":{"type":"string"}},)"
          R"("required":["id"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"comments":{"type":"array","items":{"type":"object","properties":)"
          R"({"id":{"type":"string"},"discussion_id":{"type":"string"},"author":{"type":"string"},)"
          R"("created":{"type":"string"},"text":{"type":"string"}}}},"next_cursor":{"type":["string","null"]}}})"),
      {.read_only = true, .idempotent = true},
      ListComments};
}

// The schema requires text alone. That either page or discussion_id must be present is checked in
// AddComment, as the supported schema subset cannot express a choice between fields. The default
// hints apply: neither read-only nor idempotent, since a repeated call posts another comment.
Tool AddCommentTool() {
  return {
      "add_comment",
      "Comment on a page, or reply in a discussion. text is inline Markdown.",
      ParseSchema(
          R"({"type":"object","properties":{"page":{"type":"string"},"discussion_id":{"type":"string"},)"
          R"("text":{"type":"string"}},"required":["text"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"id":{"type":"string"},"discussion_id":{"type":"string"}}})"),
      {},
      AddComment};
}

}  // namespace quillet::mcp::tools
