/*
 * Lists pages as a table of title, ID and last edit date. CollectList drives the search through a
 * callback and hands back the collected entries, from which the rows are built.
 */
#include "commands/cursor_list.h"
#include "commands/page/verbs.h"
#include "util/json_members.h"
#include "render/output.h"

namespace quillet::commands {

// The optional parent argument is accepted but does not narrow the list: search cannot
// filter by parent, so every page the integration can reach is listed.
Result<void> RunPageList(const PageListOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto pages = CollectList(s, opts.cursor, opts.all, opts.limit,
                           [&](const std::string& cursor, std::int64_t page_size) {
                             // The empty query sets no search text, and "page" restricts the kind
                             // of result. Cursor and page size come from CollectList, so the
                             // paging stays out of this function.
                             return client->Search("", "page", page_size, cursor);
                           });
  if (!pages) return std::unexpected(pages.error());
  // Success without a list is a separate case from an error: nothing is left to show as a table,
  // and the command ends well.
  if (!*pages) return {};

  std::vector<std::vector<std::string>> rows;
  for (const auto& element : **pages) {
    const auto* page = element.if_object();
    // An entry that is not a JSON object is skipped, so the table can have fewer rows than the
    // list has entries.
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
      "  quillet page list --limit 20";
  cmd->args = cli::ArgRule::Any();
  cmd->flags.Int("limit", 'l', 10, "Maximum results", &PageListOptions::limit)
      .AtLeast(1)
      .String("cursor", 0, "", "Pagination cursor", &PageListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &PageListOptions::all);
  // No positional member is bound here, unlike in the commands that take a page.
  SetRun<PageListOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
