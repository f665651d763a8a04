/*
 * Lists pages in one of two ways, chosen by whether a parent argument was given. Without one,
 * CollectList gathers the results of a search restricted to pages; with one, ListChildPages walks
 * the parent's blocks and keeps the child pages and databases. Both can end in the same
 * three-column table, but the parent listing also writes its own JSON and NDJSON.
 */
#include "client/client.h"
#include "client/paginate.h"
#include "commands/completion_values.h"
#include "commands/cursor_list.h"
#include "commands/page/verbs.h"
#include "core/try.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

namespace {

// Rejecting non-objects here is what lets the table code in ListChildPages call as_object() on
// each kept block without a check.
bool IsChildPageOrDatabase(const boost::json::value& block) {
  if (!block.is_object()) return false;
  const std::string type = util::StringMember(block.as_object(), "type");
  return type == "child_page" || type == "child_database";
}

// A parent's child pages and databases: its children, every page of them until `limit`
// are found (or all with --all), since pages and other blocks come mixed.
Result<void> ListChildPages(const PageListOptions& opts, Session& s, client::Client& client,
                            const std::string& parent_id) {
  // Both live outside step, so the count towards the limit carries over from one reply to the
  // next.
  boost::json::array found;
  client::CursorFields last;
  auto step = [&](const std::string& at) -> Result<client::CursorFields> {
    // Asks for the largest page whatever the limit, because the number of blocks that will pass
    // the filter is not known beforehand.
    auto reply = client.GetBlockChildren(parent_id, client::kMaxPageSize, at);
    if (!reply) return std::unexpected(reply.error());
    last = client::CursorFieldsOf(*reply);
    if (auto* results = reply->if_contains("results"); results && results->is_array()) {
      for (auto& block : results->as_array()) {
        // Tested before each block, so the limit is never exceeded: with a limit of 10 and 8
        // found, a reply holding five child pages adds two and leaves the other three out.
        if (!opts.all && static_cast<std::int64_t>(found.size()) >= opts.limit) break;
        if (IsChildPageOrDatabase(block)) found.push_back(std::move(block));
      }
    }
    // Enough found: stop as a list without more would.
    if (!opts.all && static_cast<std::int64_t>(found.size()) >= opts.limit) last.has_more = false;
    return last;
  };
  if (auto done = client::RunCursorSteps(opts.cursor, true, step); !done)
    return std::unexpected(done.error());

  // One line per block; the first line that fails to print ends the listing with its error.
  if (s.NdjsonMode()) {
    for (const auto& block : found)
      if (auto printed = s.PrintLine(block); !printed) return printed;
    return {};
  }
  if (s.JsonMode()) {
    boost::json::object out;
    out["results"] = std::move(found);
    return s.PrintJSON(out);
  }
  std::vector<std::vector<std::string>> rows;
  for (const auto& element : found) {
    const auto& block = element.as_object();
    const std::string type = util::StringMember(block, "type");
    // The payload sits under a key named after the type: {"type": "child_page", "child_page":
    // {"title": "Notes"}} gives "Notes". Without such an object the title is empty and the row is
    // still shown.
    const auto* member = block.if_contains(type);
    std::string title =
        member && member->is_object() ? util::StringMember(member->as_object(), "title") : "";
    if (type == "child_database") title += " (database)";
    rows.push_back({std::move(title), util::StringMember(block, "id"),
                    DatePart(util::StringMember(block, "last_edited_time"))});
  }
  render::Table(s.ctx(), {"TITLE", "ID", "LAST EDITED"}, rows, 0);
  return {};
}

}  // namespace

// Without a parent: every page the integration can reach (search). With one: that page's
// child pages and databases.
Result<void> RunPageList(const PageListOptions& opts, Session& s) {
  // Resolved before the client is requested, so a parent argument that is no valid ID fails first.
  std::string parent_id;
  if (opts.parent) {
    auto checked = util::ResolveIDArg(*opts.parent);
    if (!checked) return std::unexpected(checked.error());
    parent_id = std::move(*checked);
  }
  QUILLET_TRY(client::Client * client, s.Client());
  if (opts.parent) return ListChildPages(opts, s, *client, parent_id);
  auto pages = CollectList(s, opts.cursor, opts.all, opts.limit,
                           [&](const std::string& cursor, std::int64_t page_size) {
                             return client->Search("", "page", page_size, cursor);
                           });
  if (!pages) return std::unexpected(pages.error());
  // Success can come without a list; then there is no table to print. The outer test is for an
  // error, this one for an absent list.
  if (!*pages) return {};

  std::vector<std::vector<std::string>> rows;
  for (const auto& element : **pages) {
    const auto* page = element.if_object();
    // ExtractTitle and StringMember need an object, so any other element is skipped without a row.
    if (page == nullptr) continue;
    rows.push_back({render::ExtractTitle(*page), util::StringMember(*page, "id"),
                    DatePart(util::StringMember(*page, "last_edited_time"))});
  }
  render::Table(s.ctx(), {"TITLE", "ID", "LAST EDITED"}, rows, 0);
  return {};
}

std::unique_ptr<cli::Command> NewPageListCmd(RunFn<PageListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list [parent-id]";
  cmd->short_help = "List pages";
  cmd->long_help =
      "List pages in the workspace or under a parent.\n"
      "\n"
      "Examples:\n"
      "  quillet page list\n"
      "  quillet page list --limit 20\n"
      "  quillet page list 1429989fe8ac4effbc8f57f56486db54   # its child pages and databases";
  cmd->args = cli::ArgRule::AtMost(1);
  // The lower bound matters to ListChildPages: a limit of 0 would count as reached at once and end
  // the listing after one request with nothing found.
  cmd->flags.Int("limit", 'l', 10, "Maximum results", &PageListOptions::limit)
      .AtLeast(1)
      .String("cursor", 0, "", "Pagination cursor", &PageListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &PageListOptions::all);
  cmd->formats = kTableFormats;
  cmd->args_completer = FirstArgumentByTitle("page");
  // The parent stays unset when no argument is given, which is how RunPageList chooses between its
  // two listings.
  SetRun<PageListOptions>(*cmd, std::move(run), {.each = {}, .optional = &PageListOptions::parent});
  return cmd;
}

}  // namespace quillet::commands
