/*
 * Turns search words and flags into paged requests and prints the matches as a four-column table.
 * NewSearchCmd ties the command line to SearchOptions, and SetRun later calls RunSearch with them
 * and a Session. RunSearch hands CollectList a callback that fetches one page, then builds rows
 * from the list it gets back.
 */
#include <optional>

#include "commands/cursor_list.h"
#include "commands/progress_scope.h"
#include "commands/search/verbs.h"
#include "commands/shared/database_titles.h"
#include "core/try.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

namespace {

// The words "meeting" and "notes" give the same query as one quoted "meeting notes"; no words give
// an empty query.
std::string JoinQuery(const std::vector<std::string>& words) {
  std::string query;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) query += ' ';
    query += words[i];
  }
  return query;
}

// A database shows as "🗃️ database"; whatever is neither that nor a data source gets the page sign
// before its own object name.
std::string TypeCell(const boost::json::object& result) {
  std::string object = util::StringMember(result, "object");
  if (object == "data_source") return "🗃️ data source";
  return (object == "database" ? "🗃️ " : "📄 ") + object;
}

}  // namespace

Result<void> RunSearch(const SearchOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  const std::string query = JoinQuery(opts.words);
  const std::string type_filter = opts.type;
  std::optional<ProgressScope> progress;
  progress.emplace(*client, "Searching", "results");
  auto results = CollectList(
      s, opts.cursor, opts.all, opts.limit, [&](const std::string& cursor, std::int64_t page_size) {
        auto reply = client->Search(query, type_filter, page_size, cursor);
        // A failed reply, or one without a results array, adds nothing to the progress and goes
        // back to CollectList unchanged.
        if (const auto* page = reply ? reply->if_contains("results") : nullptr;
            page && page->is_array())
          (*progress)->Add(static_cast<std::int64_t>(page->get_array().size()));
        return reply;
      });
  // Progress ends here, before the error return and before anything is written to standard output.
  progress.reset();
  if (!results) return std::unexpected(results.error());
  // No list at all is success with nothing left to print, unlike the empty list below, which gets
  // a message.
  if (!*results) return {};
  if ((*results)->empty()) {
    s.ctx().Out() << "No results found.\n";
    return {};
  }

  std::vector<std::vector<std::string>> rows;
  // One instance serves the whole loop; only data source rows ask it, the others take the title
  // from the result itself.
  DatabaseTitles database_titles(*client);
  for (const auto& element : **results) {
    const auto* result = element.if_object();
    if (result == nullptr) continue;
    const bool source = util::StringMember(*result, "object") == "data_source";
    rows.push_back({TypeCell(*result),
                    source ? database_titles.Of(*result) : render::ExtractTitle(*result),
                    util::StringMember(*result, "id"),
                    DatePart(util::StringMember(*result, "last_edited_time"))});
  }
  render::Table(s.ctx(), {"TYPE", "TITLE", "ID", "LAST EDITED"}, rows, 1);
  return {};
}

std::unique_ptr<cli::Command> NewSearchCmd(RunFn<SearchOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "search [query]";
  cmd->short_help = "Search pages and databases";
  cmd->long_help =
      "Search across your Notion workspace by title.\n"
      "\n"
      "Examples:\n"
      "  quillet search \"meeting notes\"\n"
      "  quillet search --type page \"roadmap\"\n"
      "  quillet search --type database\n"
      "  quillet search --limit 5";
  // Zero words are accepted, so that `search --type database` works without a query.
  cmd->args = cli::ArgRule::Any();
  cmd->flags.String("type", 't', "", "Filter by type: page, database", &SearchOptions::type)
      .OneOf({"page", "database"})
      .Int("limit", 'l', 10, "Maximum results to return", &SearchOptions::limit)
      .AtLeast(1)
      .String("cursor", 0, "", "Pagination cursor from previous results", &SearchOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &SearchOptions::all);
  // Needed for "table", which CheckFormat's default list would refuse.
  cmd->formats = kTableFormats;
  // Must follow the flags, since SetRun checks the bindings present when it is called. With `each`
  // empty, every argument lands in `words`.
  SetRun<SearchOptions>(*cmd, std::move(run), {.each = {}, .rest = &SearchOptions::words});
  return cmd;
}

}  // namespace quillet::commands
