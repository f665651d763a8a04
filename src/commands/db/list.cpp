/*
 * Gathers the databases a search returns and prints them as a table of title, ID and edit date.
 * CollectList drives the paging and calls back for each page; each JSON object it gathered then
 * becomes one row. The command builder below ties the flags to the DbListOptions fields that steer
 * this paging.
 */
#include "commands/cursor_list.h"
#include "commands/db/verbs.h"
#include "commands/shared/database_titles.h"
#include "core/try.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

Result<void> RunDbList(const DbListOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  auto databases = CollectList(s, opts.cursor, opts.all, opts.limit,
                               [&](const std::string& cursor, std::int64_t page_size) {
                                 return client->Search("", "database", page_size, cursor);
                               });
  if (!databases) return std::unexpected(databases.error());
  // A success can also come without a list; the run then ends well and prints no table, not even
  // an empty one.
  if (!*databases) return {};

  std::vector<std::vector<std::string>> rows;
  // Under 2026-03-11 the list holds data sources, shown by their databases' titles.
  DatabaseTitles titles(*client);
  for (const auto& element : **databases) {
    // An element that is not a JSON object is skipped, so the table can have fewer rows than the
    // list has elements.
    const auto* db = element.if_object();
    if (db == nullptr) continue;
    const bool source = util::StringMember(*db, "object") == "data_source";
    // The cells must stay in the order of the headings given to Table below.
    rows.push_back({source ? titles.Of(*db) : render::ExtractTitle(*db),
                    util::StringMember(*db, "id"),
                    DatePart(util::StringMember(*db, "last_edited_time"))});
  }
  render::Table(s.ctx(), {"TITLE", "ID", "LAST EDITED"}, rows, 0);
  return {};
}

std::unique_ptr<cli::Command> NewDbListCmd(RunFn<DbListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list";
  cmd->short_help = "List accessible databases";
  cmd->long_help =
      "List all databases you have access to.\n\n"
      "Examples:\n"
      "  quillet db list\n"
      "  quillet db list --limit 20\n"
      "  quillet db list --format json";
  cmd->args = cli::ArgRule::Any();
  cmd->flags.Int("limit", 'l', 10, "Maximum results", &DbListOptions::limit)
      .AtLeast(1)
      .String("cursor", 0, "", "Pagination cursor", &DbListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &DbListOptions::all);
  cmd->formats = kTableFormats;
  SetRun<DbListOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
