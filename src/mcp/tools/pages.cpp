// create_page, append_blocks, move_page, trash_page, restore_page.
#include "content/append_children.h"
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// The name of a schema's title property ("Name" in a new database).
std::string TitleProperty(const json::object& schema) {
  // The scan looks at each property's `type`, not its name, since a title column can be called
  // anything: {"Task":{"type":"title"}} gives "Task".
  for (const auto& [name, def] : schema) {
    if (def.is_object() && StringOf(def.get_object(), "type") == "title") return std::string(name);
  }
  // Reached when the schema is empty or has no title entry; "title" is also the key used for a
  // page under a page.
  return "title";
}

// Validates the arguments that need no request, then finds out what `parent` is by trying it as a
// database. The answer picks the shape of `properties` and `parent` in the body. Content goes in
// the same request when it fits, otherwise it is appended to the page once that exists.
Result<json::object> CreatePage(CallContext& call, const json::object& args) {
  auto parent = IdArg(args, "parent");
  if (!parent) return std::unexpected(parent.error());
  // Parsed before any request, so Markdown that cannot be read fails with nothing created. Without
  // `markdown` the array stays empty and the page gets no children.
  json::array blocks;
  if (args.contains("markdown")) {
    auto parsed = BlocksOf(StringArg(args, "markdown"), "markdown");
    if (!parsed) return std::unexpected(parsed.error());
    blocks = std::move(*parsed);
  }
  client::Client& c = call.Client();
  const std::string title = StringArg(args, "title");
  json::object body;
  // A database parent (or one of its data sources) takes typed properties; a page parent
  // only the title.
  auto db = client::ResolveDatabase(c, *parent, StringArg(args, "source"));
  // A usage error here concerns the choice of data source, so it is reported. Treating it like a
  // failed lookup below would take a real database for a page.
  if (!db && db.error().kind() == ErrorKind::kUsage)
    return std::unexpected(SourceError(db.error()));
  if (db) {
    // Stays an empty object when the target lists no properties; PropertyValues and TitleProperty
    // then work from an empty schema.
    json::object schema;
    if (const json::value* p = db->schema.if_contains("properties"); p && p->is_object())
      schema = p->get_object();
    json::object props;
    if (const json::value* given = args.if_contains("properties"); given && given->is_object()) {
      auto values = PropertyValues(given->get_object(), schema, "properties");
      if (!values) return std::unexpected(values.error());
      props = std::move(*values);
    }
    // Set after the given properties, so a `title` argument replaces a value given under the title
    // column's own name. An empty title leaves that value alone. The double braces build an
    // object, {"title": [rich text]}, not an array.
    if (!title.empty()) props[TitleProperty(schema)] = {{"title", util::PlainRichText(title)}};
    body["parent"] = client::RowParent(c, *db);
    body["properties"] = std::move(props);
  } else {
    // 400 and 404 are read as "this ID is not a database", and the parent is then used as a page.
    // Other failures, such as a 401 or 500, say nothing about what the parent is and end the call.
    const long status = db.error().service().status;
    if (status != 400 && status != 404) return Wrap("get database", db.error());
    // An empty `properties` object is let through, as it asks for nothing. One with entries is
    // refused instead of being dropped silently.
    if (const json::value* given = args.if_contains("properties");
        given && given->is_object() && !given->get_object().empty())
      return BadArg("properties", "a page under a page has only a title");
    body["parent"] = {{"page_id", *parent}};
    body["properties"] = {{"title", {{"title", util::PlainRichText(title)}}}};
  }
  // Decides between one request and two stages, and the two uses of this flag must agree: blocks
  // sent as `children` here must not be appended again below.
  const bool inline_children = content::FitsOneRequest(blocks);
  if (inline_children && !blocks.empty()) body["children"] = blocks;
  // Last look at cancellation before the write. From here on the page may exist, so the call runs
  // on to give back its ID.
  if (call.Cancelled()) return std::unexpected(CancelledError());
  auto reply = c.Post("/v1/pages", body);
  if (!reply) return Wrap("create page", reply.error());
  auto page = client::DecodeObject(*reply);
  if (!page) return Wrap("parse response", page.error());
  const std::string id = StringOf(*page, "id");
  json::object result{{"id", id}, {"url", StringOf(*page, "url")}};
  if (!inline_children) {
    // The page already exists at this point, so the error carries its ID; the caller can then
    // append the rest or trash the page instead of creating a second one. The null position means
    // no block to insert after.
    auto written = content::AppendBlockTree(c, id, blocks, nullptr);
    if (!written)
      return Wrap("the page " + id + " was created, but its content was not all written",
                  written.error());
  }
  return result;
}

// Checks `parent`, `after` and the Markdown before sending anything, then writes the whole tree
// through AppendBlockTree and answers with the IDs it created.
Result<json::object> AppendBlocks(CallContext& call, const json::object& args) {
  auto parent = IdArg(args, "parent");
  if (!parent) return std::unexpected(parent.error());
  // Two layers: the outer result fails on a malformed ID, the inner optional is empty when `after`
  // was not given. Hence *after tests for presence and **after is the ID itself.
  auto after = OptionalIdArg(args, "after");
  if (!after) return std::unexpected(after.error());
  auto blocks = BlocksOf(StringArg(args, "markdown"), "markdown");
  if (!blocks) return std::unexpected(blocks.error());
  if (blocks->empty()) return BadArg("markdown", "holds no blocks");
  // The view points into the string held by `after`, and the call below takes the view's address,
  // so both must stay alive until it returns. A null pointer, not an empty view, stands for "at
  // the end".
  std::string_view after_id = *after ? std::string_view(**after) : std::string_view();
  auto reply =
      content::AppendBlockTree(call.Client(), *parent, *blocks, *after ? &after_id : nullptr);
  if (!reply) return Wrap("append blocks", reply.error());
  return json::object{{"block_ids", CreatedIds(*reply)}};
}

// The answer is built from the checked arguments, not from the reply, so a successful status is
// all that is needed. The body comes out as {"parent":{"page_id":"<to>"}}.
Result<json::object> MovePage(CallContext& call, const json::object& args) {
  auto page = IdArg(args, "page");
  if (!page) return std::unexpected(page.error());
  auto to = IdArg(args, "to");
  if (!to) return std::unexpected(to.error());
  json::object body{{"parent", {{"page_id", *to}}}};
  auto reply = call.Client().Post("/v1/pages/" + util::PathEscape(*page) + "/move", body);
  if (!reply) return Wrap("move page", reply.error());
  return json::object{{"id", *page}, {"parent", *to}};
}

// Shared by trash_page and restore_page, which differ in `trashed` alone. The request's field name
// depends on the API version the client speaks, while the answer uses `in_trash` for both, as
// kTrashed declares.
Result<json::object> SetTrashed(CallContext& call, const json::object& args, bool trashed) {
  auto page = IdArg(args, "page");
  if (!page) return std::unexpected(page.error());
  json::object body{{call.Client().SpeaksLatest() ? "in_trash" : "archived", trashed}};
  auto reply = call.Client().Patch("/v1/pages/" + util::PathEscape(*page), body);
  if (!reply) return Wrap(trashed ? "trash page" : "restore page", reply.error());
  return json::object{{"id", *page}, {"in_trash", trashed}};
}

constexpr const char* kIdUrl =
    R"({"type":"object","properties":{"id":{"type":"string"},"url":{"type":"string"}}})";
// Input of both trash_page and restore_page; a field added here appears in both tools.
constexpr const char* kPageArg =
    R"({"type":"object","properties":{"page":{"type":"string"}},"required":["page"],"additionalProperties":false})";
constexpr const char* kTrashed =
    R"({"type":"object","properties":{"id":{"type":"string"},"in_trash":{"type":"boolean"}}})";

}  // namespace

// The adjacent raw strings join into one literal before `+` applies. kSourceProperty supplies one
// more member of "properties", so the text before it must end in a comma and the text after it
// must close that object. No hint is set: a repeated call posts another page.
Tool CreatePageTool() {
  return {
      "create_page",
      "New page under a page or in a database. markdown: its content. properties (database only): "
      "{\"Status\":\"Done\",\"Tags\":[\"a\"],\"Due\":\"2026-01-31\",\"Done\":true}.",
      ParseSchema(
          R"({"type":"object","properties":{"parent":{"type":"string"},"title":{"type":"string"},)"
          R"("markdown":{"type":"string"},"properties":{"type":"object"},)" +
          std::string(kSourceProperty) +
          R"(},"required":["parent"],"additionalProperties":false})"),
      ParseSchema(kIdUrl),
      {},
      CreatePage};
}

// Output is just the IDs of the new blocks, which can serve as `after` in a later call. No
// idempotent hint, since repeating the call adds the content again.
Tool AppendBlocksTool() {
  return {
      "append_blocks",
      "Add Markdown content at the end of a page or block, or after the block `after`.",
      ParseSchema(
          R"({"type":"object","properties":{"parent":{"type":"string"},"markdown":{"type":"string"},)"
          R"("after":{"type":"string"}},"required":["parent","markdown"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"block_ids":{"type":"array","items":{"type":"string"}}}})"),
      {},
      AppendBlocks};
}

// Idempotent because a second call asks for the same parent again.
Tool MovePageTool() {
  return {
      "move_page",
      "Move a page under another page.",
      ParseSchema(
          R"({"type":"object","properties":{"page":{"type":"string"},"to":{"type":"string"}},)"
          R"("required":["page","to"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"id":{"type":"string"},"parent":{"type":"string"}}})"),
      {.idempotent = true},
      MovePage};
}

// Marked destructive even though restore_page can undo it. The lambda fixes the flag, giving
// SetTrashed the two-argument form that a tool handler has.
Tool TrashPageTool() {
  return {"trash_page",
          "Move a page to the trash (restore_page undoes it).",
          ParseSchema(kPageArg),
          ParseSchema(kTrashed),
          {.destructive = true, .idempotent = true},
          [](CallContext& call, const json::object& args) { return SetTrashed(call, args, true); }};
}

Tool RestorePageTool() {
  return {
      "restore_page",
      "Bring a page back from the trash.",
      ParseSchema(kPageArg),
      ParseSchema(kTrashed),
      {.idempotent = true},
      [](CallContext& call, const json::object& args) { return SetTrashed(call, args, false); }};
}

}  // namespace quillet::mcp::tools
