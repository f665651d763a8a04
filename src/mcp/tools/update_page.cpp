// update_page: a page's content (the whole new Markdown, or exact text replacements) written
// with page edit's minimal sync, its properties and title; refused when the page moved past
// the version the agent read.
#include "content/block_copy.h"
#include "content/block_diff.h"
#include "content/edit_document.h"
#include "content/edit_writes.h"
#include "mcp/tools/common.h"
#include "mcp/tools/fetch_blocks.h"
#include "mcp/tools/registry.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// How far down nested blocks are read for an edit; passed to FetchSubtrees.
constexpr int kEditDepth = 10;

// Where the blocks start in an edit document: after its header comment and title line.
std::size_t BodyStart(const std::string& doc) {
  // Example: in "<!-- h -->\n# T\n\ntext" the match is at 10, the title line ends at 14, and the
  // result is 15. With no title line the body is taken to start at 0; with nothing after the title
  // it starts at the end.
  const std::size_t title = doc.find("\n# ");
  if (title == std::string::npos) return 0;
  const std::size_t end = doc.find('\n', title + 1);
  return end == std::string::npos ? doc.size() : end + 1;
}

// The line of the document that keeps block `id`.
std::string KeepLine(const std::string& doc, const std::string& id) {
  // Finds the marker by its ID and cuts out the whole line around it, without the line breaks. The
  // text goes into an error message for the agent to paste back, so it must match the document
  // exactly. If the marker is not found, a line of the same form is made up with the ID.
  const std::size_t at = doc.find("· id " + id + " -->");
  if (at == std::string::npos) return "<!-- keep: … · id " + id + " -->";
  const std::size_t start = doc.rfind('\n', at);
  const std::size_t end = doc.find('\n', at);
  return doc.substr(
      start == std::string::npos ? 0 : start + 1,
      (end == std::string::npos ? doc.size() : end) - (start == std::string::npos ? 0 : start + 1));
}

// The new document text from the arguments, or an error naming what cannot be applied.
Result<std::string> EditedText(const json::object& args, const content::EditDocument& doc,
                               const std::string& title) {
  // Everything before this offset, the header comment and the title line, is carried over
  // unchanged in both forms.
  const std::size_t body = BodyStart(doc.text);
  if (args.contains("markdown")) {
    std::string markdown = StringArg(args, "markdown");
    // The content as fetch shows it starts with the title line: it is not a block.
    const std::string heading = "# " + title + "\n";
    // Example: with the title "Plan", "# Plan\nText" becomes "Text". The match must be exact, line
    // break included, so another first heading stays as content.
    if (markdown.starts_with(heading)) markdown.erase(0, heading.size());
    return doc.text.substr(0, body) + "\n" + markdown;
  }
  // Edits are applied in order to a working copy, so a later edit sees the text left by earlier
  // ones. The caller gets the text only if all of them apply; one failure discards the copy.
  std::string text = doc.text;
  const json::array& edits = args.at("edits").get_array();
  std::size_t i = 0;
  for (const json::value& edit : edits) {
    const std::string where = "edits[" + std::to_string(i++) + "]";
    const std::string old = StringArg(edit.get_object(), "old");
    const std::string now = StringArg(edit.get_object(), "new");
    // An empty string would be found at any position, so it could not point to one place.
    if (old.empty()) return BadArg(where + ".old", "must not be empty");
    // The search starts at the body, so an edit cannot touch the header or the title. `body` stays
    // valid through the loop because each replacement happens at or after it.
    const std::size_t at = text.find(old, body);
    if (at == std::string::npos)
      return Fail(where + ": the text " + util::Quote(old.substr(0, 80)) +
                  " is not on the page; nothing was written");
    // The second search starts one character on, not after the match, so overlapping matches count
    // as well: "aa" in "aaa" is found at 0 and at 1 and is refused.
    if (text.find(old, at + 1) != std::string::npos)
      return Fail(where + ": the text " + util::Quote(old.substr(0, 80)) +
                  " is on the page more than once; give more of it; nothing was written");
    text.replace(at, old.size(), now);
  }
  return text;
}

// Renders the page's blocks as an edit document, applies the arguments to its text, reads the
// result back into entries, and writes the difference between old and new entries. The checks on
// text, markers and limits all come before the first change is applied.
Result<json::object> UpdateContent(CallContext& call, const json::object& args,
                                   const std::string& page_id, const std::string& version,
                                   const std::string& title) {
  client::Client& c = call.Client();
  // Reading takes two steps: FetchPageBlocks with depth 0, which can be cancelled between batches,
  // then FetchSubtrees, which adds the nested blocks to the same array.
  auto blocks = FetchPageBlocks(call, page_id, 0);
  if (!blocks) return std::unexpected(blocks.error());
  if (auto nested = content::FetchSubtrees(c, *blocks, kEditDepth); !nested)
    return Wrap("get blocks", nested.error());
  // Kept whole, not just its text: the entries are needed to read the edited text, to check the
  // markers and to plan the changes.
  const content::EditDocument doc = content::BuildEditDocument(page_id, version, title, *blocks);
  auto edited = EditedText(args, doc, title);
  if (!edited) return std::unexpected(edited.error());
  auto entries = content::ReadEditDocument(*edited, doc);
  if (!entries) return Wrap("read content", entries.error());
  // A block Markdown cannot show is deleted only when asked by its own line going; new
  // content that never showed the line would delete it unseen.
  if (args.contains("markdown")) {
    // Each marker entry of the old document must turn up among the new entries with the same ID.
    // Its place does not matter, so such a block may be moved. The `edits` form skips this check,
    // since there the line has to be named to be removed.
    for (const content::EditEntry& old : doc.entries) {
      if (!old.marker) continue;
      bool kept = false;
      for (const content::EditEntry& now : *entries)
        kept = kept || (now.marker && now.id == old.id);
      if (!kept)
        return Fail(
            "the new content leaves out a block Markdown cannot show; put this line where it "
            "belongs (or leave it out on purpose with edits): " +
            KeepLine(doc.text, old.id) + "; nothing was written");
    }
  }
  auto plan = content::PlanEdit(page_id, doc.entries, *entries);
  if (!plan) return std::unexpected(plan.error());
  // Comes before the loop so that a plan too large for the service is refused as a whole, not
  // halfway through.
  if (auto fits = content::CheckPlanLimits(*plan); !fits)
    return Wrap("nothing was written", fits.error());
  std::size_t applied = 0;
  // Changes are applied one at a time in the plan's order. `applied` counts those that succeeded,
  // so when the third of five fails the error says 2 of 5 and describes those two.
  for (const content::EditChange& change : plan->changes) {
    if (call.Cancelled()) return std::unexpected(CancelledError());
    if (auto done = content::ApplyEditChange(c, change); !done) {
      return Wrap("applied " + std::to_string(applied) + " of " +
                      std::to_string(plan->changes.size()) + " changes (" +
                      content::DescribeChanges(*plan, applied) + "); failed: " + change.what,
                  done.error());
    }
    ++applied;
    call.Progress(static_cast<double>(applied), static_cast<double>(plan->changes.size()),
                  "changes written");
  }
  return json::object{
      {"changes", plan->changes.size()},
      {"summary", plan->changes.empty() ? std::string("no changes")
                                        : content::DescribeChanges(*plan, applied)}};
}

// Checks the arguments, reads the page, compares versions, then writes properties and title before
// the content. `version` and `page` are refreshed on the way, so the content step works with the
// page as the first write left it.
Result<json::object> UpdatePage(CallContext& call, const json::object& args) {
  auto page_id = IdArg(args, "page");
  if (!page_id) return std::unexpected(page_id.error());
  const bool content = args.contains("markdown") || args.contains("edits");
  // Both forms define the final text, so they cannot be combined. Properties and title can go with
  // either one.
  if (args.contains("markdown") && args.contains("edits"))
    return BadArg("edits", "give markdown or edits, not both");
  if (!content && !args.contains("properties") && !args.contains("title"))
    return BadArg("arguments", "nothing to change: give markdown, edits, properties or title");
  client::Client& c = call.Client();
  auto page = c.GetPage(*page_id);
  if (!page) return Wrap("get page", page.error());
  std::string version = StringOf(*page, "last_edited_time");
  // Compared before the first write of this call. The check is skipped when `expected_version` is
  // absent or empty.
  if (const std::string expected = StringArg(args, "expected_version");
      !expected.empty() && expected != version)
    return Fail("the page was edited since version " + expected + " (now " + version +
                "); fetch it again; nothing was written");

  json::object result;
  std::int64_t properties_changed = 0;
  if (args.contains("properties") || args.contains("title")) {
    // The page's own properties serve as the schema, because each of them carries its `type`.
    json::object schema;
    if (const json::value* p = page->if_contains("properties"); p && p->is_object())
      schema = p->get_object();
    json::object props;
    if (const json::value* given = args.if_contains("properties"); given && given->is_object()) {
      auto values = PropertyValues(given->get_object(), schema, "properties");
      if (!values) return std::unexpected(values.error());
      props = std::move(*values);
    }
    if (args.contains("title")) {
      // Looks for the property whose type is title and falls back to "title". Being set last, the
      // `title` argument replaces a value given for the same key.
      std::string title_name = "title";
      for (const auto& [name, def] : schema) {
        if (def.is_object() && StringOf(def.get_object(), "type") == "title") title_name = name;
      }
      props[title_name] = {{"title", util::PlainRichText(StringArg(args, "title"))}};
    }
    // Must be read before the next statement moves `props` away. A title given both ways is one
    // key and counts once.
    properties_changed = static_cast<std::int64_t>(props.size());
    auto reply = c.Patch("/v1/pages/" + util::PathEscape(*page_id),
                         json::object{{"properties", std::move(props)}});
    if (!reply) return Wrap("update page", reply.error());
    // The updated page replaces the old one so that TitleOf gives the new title below. With a
    // title changed to "B", content starting with "# B" then has that line removed and does not
    // gain a heading block. If the reply cannot be decoded, the earlier page and version stay.
    if (auto updated = client::DecodeObject(*reply)) {
      version = StringOf(*updated, "last_edited_time");
      *page = std::move(*updated);
    }
  }
  // Reported even when 0, while `content_changes` and `summary` appear after a content update
  // alone.
  result["properties_changed"] = properties_changed;
  if (content) {
    auto changed = UpdateContent(call, args, *page_id, version, TitleOf(*page));
    if (!changed) return std::unexpected(changed.error());
    result["content_changes"] = changed->at("changes");
    result["summary"] = changed->at("summary");
    // Read again so that the returned version covers the content writes and can serve as the next
    // `expected_version`. If this read fails, the earlier version is returned, because the update
    // itself has succeeded.
    if (auto now = c.GetPage(*page_id)) version = StringOf(*now, "last_edited_time");
  }
  result["version"] = version;
  return result;
}

}  // namespace

// The schema requires `page` alone; the rules on combining the other arguments are enforced in
// UpdatePage. Unlike the trash tools it has no idempotent hint: on a second run an edit may no
// longer find its old text.
Tool UpdatePageTool() {
  return {
      "update_page",
      "Change a page: markdown (the whole new content; unchanged blocks are kept) or edits "
      "[{old,new}] (each old must match exactly once), properties, title. expected_version: the "
      "version fetch gave; refused if the page changed since.",
      ParseSchema(
          R"({"type":"object","properties":{"page":{"type":"string"},"markdown":{"type":"string"},)"
          R"("edits":{"type":"array","items":{"type":"object","properties":{"old":{"type":"string"},)"
          R"("new":{"type":"string"}},"required":["old","new"],"additionalProperties":false}},)"
          R"("properties":{"type":"object"},"title":{"type":"string"},"expected_version":{"type":"string"}},)"
          R"("required":["page"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"properties_changed":{"type":"integer"},"content_changes":)"
          R"({"type":"integer"},"summary":{"type":"string"},"version":{"type":"string"}}})"),
      {.destructive = true},
      UpdatePage};
}

}  // namespace quillet::mcp::tools
