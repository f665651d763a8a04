// fetch: a page as title, typed properties and Markdown in chunks; a database as its schema
// and first rows; a block as Markdown.
#include <boost/json/serialize.hpp>
#include <memory>

#include "content/render_markdown.h"
#include "mcp/chunker.h"
#include "mcp/fetch_cache.h"
#include "mcp/tools/common.h"
#include "mcp/tools/fetch_blocks.h"
#include "mcp/tools/registry.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Caps the whole reply, with title and properties counted, not just the Markdown.
constexpr std::int64_t kDefaultChars = 24000;
constexpr std::size_t kDatabaseRows = 10;

// Loads the blocks, renders them and caches the result, so that later chunks of the same version
// can do without reading the blocks again. The page object comes from the caller and supplies the
// title and version.
Result<std::shared_ptr<const RenderedPage>> RenderPage(CallContext& call, const std::string& id,
                                                       const json::object& page) {
  // One level less than the Markdown depth, as FetchPageBlocks reads the top level itself and
  // spends depth on the levels below it.
  auto blocks = FetchPageBlocks(call, id, content::kMarkdownDepth - 1);
  if (!blocks) return std::unexpected(blocks.error());
  auto rendered = std::make_shared<RenderedPage>();
  rendered->id = id;
  rendered->version = StringOf(page, "last_edited_time");
  // The same text as `page view --format md`.
  rendered->text = "# " + TitleOf(page) + "\n\n";
  // Measured after the heading: for the title Plan, the heading and blank line take 8 bytes, so
  // the first cut is at 8.
  const std::size_t start = rendered->text.size();
  // Each top-level block's start is a place the page may be cut between replies.
  rendered->cuts.push_back(start);
  content::RenderMarkdown(rendered->text, *blocks, rendered->cuts);
  call.Cache().Put(rendered);
  return std::shared_ptr<const RenderedPage>(std::move(rendered));
}

// Carries all that is needed to resume, in the form p|ID|VERSION|24000, so a lost cache entry does
// not break it. ReadCursor splits on the bar and expects four parts, so the ID and version must
// not contain one.
std::string CursorFor(const RenderedPage& page, std::size_t offset) {
  return "p|" + page.id + "|" + page.version + "|" + std::to_string(offset);
}

// offset is a byte position in the rendered text and has meaning only for this version of the
// page.
struct ChunkCursor {
  std::string id, version;
  std::size_t offset = 0;
};

Result<ChunkCursor> ReadCursor(const std::string& cursor) {
  ChunkCursor out;
  const auto parts = util::Split(cursor, '|');
  // Twelve digits keep the offset below 10^12, so the sum in the loop cannot overflow a 64-bit
  // size_t.
  if (parts.size() != 4 || parts[0] != "p" || parts[3].empty() || parts[3].size() > 12)
    return BadArg("cursor", "not a cursor of fetch");
  for (char c : parts[3]) {
    if (c < '0' || c > '9') return BadArg("cursor", "not a cursor of fetch");
    out.offset = out.offset * 10 + static_cast<std::size_t>(c - '0');
  }
  // The cursor comes back from the caller as free text, so its ID is checked before Fetch asks for
  // a page with it.
  if (!util::IsNotionID(parts[1])) return BadArg("cursor", "not a cursor of fetch");
  out.id = parts[1];
  out.version = parts[2];
  return out;
}

// The chunk of `page` from `offset` into `result` (content, next_cursor), under `max_chars`
// for the whole reply's text.
void PutChunk(json::object& result, const RenderedPage& page, std::size_t offset,
              std::size_t max_chars) {
  // Placeholders fill both members so that the serialized size covers everything but the content
  // itself. The other members must already be in result, or they would not be counted against
  // max_chars.
  result["content"] = "";
  result["next_cursor"] = CursorFor(page, page.text.size());  // as long as any cursor
  const std::size_t overhead = EscapedLength(json::serialize(result)) + 8;
  // The comparison keeps the unsigned subtraction from wrapping: 2000 with an overhead of 500
  // leaves 1500, but an overhead of 2100 gives 1 instead of a huge number.
  const std::size_t budget = max_chars > overhead ? max_chars - overhead : 1;
  const std::size_t end = ChunkEnd(page.text, page.cuts, offset, budget);
  result["content"] = std::string_view(page.text).substr(offset, end - offset);
  // The next chunk starts exactly where this one ends, so chunks join without gap or overlap; null
  // marks the last one.
  if (end < page.text.size()) {
    result["next_cursor"] = CursorFor(page, end);
  } else {
    result["next_cursor"] = nullptr;
  }
}

Result<json::object> FetchDatabase(CallContext& call, const json::object& db) {
  const std::string id = StringOf(db, "id");
  json::object result{{"kind", "database"},
                      {"id", id},
                      {"url", StringOf(db, "url")},
                      {"title", TitleOf(db)},
                      {"version", StringOf(db, "last_edited_time")},
                      {"schema", DatabaseSchema(db)}};
  std::string query_id = id;
  if (call.Client().SpeaksLatest() && StringOf(db, "object") != "data_source") {
    // A container: the rows and schema of its only source; of several, the list of them.
    const std::vector<client::DataSourceRef> sources = client::SourcesOf(db);
    json::array listed;
    for (const auto& source : sources)
      listed.push_back(json::object{{"id", source.id}, {"name", source.name}});
    result["data_sources"] = std::move(listed);
    // With no source or several there is no single table to read, so the answer ends with the list
    // and no rows.
    if (sources.size() != 1) {
      result["rows"] = json::array();
      result["next_cursor"] = nullptr;
      return result;
    }
    auto schema = call.Client().DoObject(
        "GET", "/v1/data_sources/" + util::PathEscape(sources[0].id), nullptr);
    if (!schema) return Wrap("get data source", schema.error());
    result["schema"] = DatabaseSchema(*schema);
    query_id = sources[0].id;
  }
  if (call.Cancelled()) return std::unexpected(CancelledError());
  // One request and no loop, as only the first rows are wanted; next_cursor then passes on the
  // service's own cursor for the query.
  auto rows = call.Client().QueryDatabase(query_id, {{"page_size", kDatabaseRows}});
  if (!rows) return Wrap("query database", rows.error());
  json::array list;
  if (const json::value* results = rows->if_contains("results"); results && results->is_array()) {
    for (const json::value& row : results->get_array()) {
      if (row.is_object()) list.emplace_back(RowOf(row.get_object(), nullptr));
    }
  }
  result["rows"] = std::move(list);
  result["next_cursor"] = NextCursor(*rows);
  return result;
}

Result<json::object> FetchBlock(CallContext& call, json::object block, std::size_t max_chars) {
  const std::string id = StringOf(block, "id");
  if (const json::value* more = block.if_contains("has_children");
      more && more->is_bool() && more->get_bool()) {
    // The block and its direct children use up two levels of the Markdown depth, and the rest is
    // left for deeper ones.
    auto children = FetchPageBlocks(call, id, content::kMarkdownDepth - 2);
    if (!children) return std::unexpected(children.error());
    block["_children"] = std::move(*children);
  }
  std::string text;
  content::RenderBlockMarkdown(text, block, 0);
  json::object result{{"kind", "block"}, {"id", id}, {"type", StringOf(block, "type")}};
  // Wraps the text as a page with one cut at 0 so that PutChunk can size it; the version stays
  // empty, as this is never cached.
  RenderedPage whole{id, "", std::move(text), {0}};
  PutChunk(result, whole, 0, max_chars);
  // A block's text is not continued: what did not fit is said to be missing.
  result["truncated"] = !result["next_cursor"].is_null();
  result.erase("next_cursor");
  return result;
}

Result<json::object> Fetch(CallContext& call, const json::object& args) {
  // The input schema's minimum of 2000 rules out a negative number, which the cast would turn into
  // a huge size.
  const std::size_t max_chars = static_cast<std::size_t>(IntArg(args, "max_chars", kDefaultChars));
  client::Client& c = call.Client();
  // A cursor wins over id, which is then not read, as the page's ID is in the cursor.
  if (const std::string cursor = StringArg(args, "cursor"); !cursor.empty()) {
    auto read = ReadCursor(cursor);
    if (!read) return std::unexpected(read.error());
    // The page is fetched again for its current last_edited_time, since an offset into older text
    // could land anywhere in the new one.
    auto page = c.GetPage(read->id);
    if (!page) return Wrap("get page", page.error());
    const std::string version = StringOf(*page, "last_edited_time");
    if (version != read->version)
      return Fail("the page was edited since its first chunk (" + read->version + ", now " +
                  version + "): fetch it again without cursor");
    // A miss costs only time: the same version is rendered again and the offset still applies.
    auto rendered = call.Cache().Find(read->id, version);
    if (!rendered) {
      auto made = RenderPage(call, read->id, *page);
      if (!made) return std::unexpected(made.error());
      rendered = *made;
    }
    // An offset at the end would give an empty chunk, and substr throws on one beyond it.
    if (read->offset >= rendered->text.size()) return BadArg("cursor", "past the end of the page");
    // Later chunks leave out title and properties, so more of max_chars goes to content.
    json::object result{{"kind", "page"}, {"id", read->id}, {"version", version}};
    PutChunk(result, *rendered, read->offset, max_chars);
    return result;
  }

  auto id = IdArg(args, "id");
  if (!id) return std::unexpected(id.error());
  auto page = c.GetPage(*id);
  if (!page) {
    // Not a page: a database or a block, which the service tells only by trying.
    const long status = page.error().service().status;
    // Other statuses, such as 401 or 500, do not hint at another kind of object, so the search
    // stops there.
    if (status != 400 && status != 404) return Wrap("get page", page.error());
    if (call.Cancelled()) return std::unexpected(CancelledError());
    if (auto db = c.GetDatabase(*id)) return FetchDatabase(call, *db);
    if (c.SpeaksLatest()) {
      // One data source of a database: its schema and rows.
      if (auto source = c.DoObject("GET", "/v1/data_sources/" + util::PathEscape(*id), nullptr))
        return FetchDatabase(call, *source);
    }
    if (call.Cancelled()) return std::unexpected(CancelledError());
    auto block = c.GetBlock(*id);
    // When no kind matches, the page's error is reported and not that of the last attempt.
    if (!block) return Wrap("get page", page.error());
    return FetchBlock(call, std::move(*block), max_chars);
  }
  // A first read does not consult the cache; it renders the page anew and stores the result for
  // the chunks that follow.
  auto rendered = RenderPage(call, *id, *page);
  if (!rendered) return std::unexpected(rendered.error());
  json::object result{{"kind", "page"},
                      {"id", StringOf(*page, "id")},
                      {"url", StringOf(*page, "url")},
                      {"title", TitleOf(*page)},
                      {"version", StringOf(*page, "last_edited_time")},
                      {"parent", ParentOf(*page)},
                      {"properties", TypedProperties(*page)}};
  PutChunk(result, **rendered, 0, max_chars);
  return result;
}

}  // namespace

// The schema requires neither id nor cursor, as either one will do; Fetch looks for the cursor
// first and then checks id.
Tool FetchTool() {
  return {
      "fetch",
      "Read a page (title, typed properties, Markdown content), a database (schema, first rows) "
      "or a block. Long pages come in chunks: pass next_cursor back as cursor.",
      ParseSchema(
          R"({"type":"object","properties":{"id":{"type":"string","description":"ID or link"},)"
          R"("cursor":{"type":"string"},"max_chars":{"type":"integer","minimum":2000,"maximum":100000,)"
          R"("description":"reply size cap, default 24000"}},"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"kind":{"enum":["page","database","block"]},"id":{"type":"string"},)"
          R"("title":{"type":"string"},"version":{"type":"string"},"properties":{"type":"object"},)"
          R"("content":{"type":"string"},"next_cursor":{"type":["string","null"]},"schema":{"type":"object"},)"
          R"("rows":{"type":"array"}}})"),
      {.read_only = true, .idempotent = true},
      Fetch};
}

}  // namespace quillet::mcp::tools
