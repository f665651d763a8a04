// search: pages and databases by title.
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Passes the arguments to the client's search and flattens each hit into a small object with the
// fields an agent needs to pick a page. One page of hits comes back per call, with `next_cursor`
// null at the end.
Result<json::object> Search(CallContext& call, const json::object& args) {
  const std::string kind = StringArg(args, "kind");
  // 20 hits when no limit is given. A missing `query` or `cursor` goes on as an empty string, and
  // an empty query lists everything shared with the integration.
  auto reply = call.Client().Search(StringArg(args, "query"), kind, IntArg(args, "limit", 20),
                                    StringArg(args, "cursor"));
  if (!reply) return Wrap("search", reply.error());
  json::array results;
  if (const json::value* list = reply->if_contains("results"); list && list->is_array()) {
    for (const json::value& item : list->get_array()) {
      // Entries that are not objects have no fields to read and are left out, so a page can hold
      // fewer hits than asked for.
      if (!item.is_object()) continue;
      const json::object& obj = item.get_object();
      // Some fields change name on the way: the service's `object` becomes `kind`, and
      // `last_edited_time` becomes `last_edited`. Title and parent go through helpers because they
      // are not plain string fields.
      results.emplace_back(json::object{{"id", StringOf(obj, "id")},
                                        {"kind", StringOf(obj, "object")},
                                        {"title", TitleOf(obj)},
                                        {"url", StringOf(obj, "url")},
                                        {"parent", ParentOf(obj)},
                                        {"last_edited", StringOf(obj, "last_edited_time")}});
    }
  }
  return json::object{{"results", std::move(results)}, {"next_cursor", NextCursor(*reply)}};
}

}  // namespace

// `kind` may be "page" or "database"; leaving it out puts no limit on the kind. Both hints hold
// because the tool just reads.
Tool SearchTool() {
  return {
      "search",
      "Find pages and databases by title. Empty query lists everything shared with the integration.",
      ParseSchema(
          R"({"type":"object","properties":{"query":{"type":"string"},"kind":{"enum":["page","database"]},)"
          R"("limit":{"type":"integer","minimum":1,"maximum":100},"cursor":{"type":"string"}},"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"results":{"type":"array","items":{"type":"object","properties":)"
          R"({"id":{"type":"string"},"kind":{"type":"string"},"title":{"type":"string"},"url":{"type":"string"},)"
          R"("last_edited":{"type":"string"}}}},"next_cursor":{"type":["string","null"]}}})"),
      {.read_only = true, .idempotent = true},
      Search};
}

}  // namespace quillet::mcp::tools
