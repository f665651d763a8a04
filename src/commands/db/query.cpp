/*
 * Runs a database query and streams its rows to an output sink. Flags that need no schema are
 * parsed first; the schema then checks sort names, resolves filters and gives the shown columns
 * their roles. In RunDbQuery the closures fetch and take share its locals and are driven by one of
 * two loops: fetch sends the body held by QueryWindows, and take trims, drops repeats, counts and
 * passes rows on. With --all, QueryWindows decides after each cursor loop whether another pass
 * follows. An error returns before the sink's Finish is reached.
 */
#include <algorithm>
#include <boost/json.hpp>
#include <optional>

#include "client/paginate.h"
#include "commands/completion_values.h"
#include "commands/cursor_list.h"
#include "commands/db/query_sinks.h"
#include "commands/db/verbs.h"
#include "commands/progress_scope.h"
#include "commands/source_arg.h"
#include "commands/value_lookups.h"
#include "core/try.h"
#include "export/query_page.h"
#include "export/query_windows.h"
#include "export/rows.h"
#include "properties/filter.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

using exporting::ChooseColumns;
using exporting::IsIncomplete;
using exporting::PageArena;
using exporting::PropertiesOf;
using exporting::QueryPage;
using exporting::QueryWindows;
using exporting::RowStamp;
using exporting::SchemaColumns;
using exporting::StampOf;
namespace {

namespace json = boost::json;

// What the query body takes from the flags without the schema (--filter-json, the sorts):
// read before the schema is fetched, so that a bad value costs no request.
struct FlagParts {
  // Empty means no --filter-json was given. A JSON null from the flag still counts as a filter,
  // since the optional then holds a value.
  std::optional<json::value> raw_filter;
  json::array sorts;
};

// Stops at the first bad value: the raw filter is read before the sorts, and the sorts keep the
// order of the flags, which is their order in the request.
Result<FlagParts> ReadFlagParts(const DbQueryOptions& opts) {
  FlagParts parts;
  if (const std::string& raw = opts.filter_json; !raw.empty()) {
    // Any JSON is passed on: the service is the judge of raw filters.
    boost::system::error_code ec;
    json::value filter;
    // Syntax errors come back through ec, but the parser can still throw, for instance when memory
    // runs out, so both ways of failing are turned into a Result.
    try {
      filter = json::parse(raw, ec);
    } catch (const std::exception& e) {
      return Fail(std::string("invalid --filter-json: ") + e.what());
    }
    if (ec) return Fail(ErrorKind::kUsage, "invalid --filter-json: " + ec.message());
    parts.raw_filter = std::move(filter);
  }
  for (const auto& s : opts.sort) {
    auto sort = properties::ParseSort(s);
    if (!sort) return Wrap("invalid sort " + util::Quote(s), sort.error().As(ErrorKind::kUsage));
    parts.sorts.emplace_back(std::move(*sort));
  }
  return parts;
}

// The query body's filter and sorts; the schema resolves the --filter expressions.
Result<void> AddFilterAndSorts(const DbQueryOptions& opts, FlagParts parts,
                               const json::object* schema, client::Client& client,
                               const Context& ctx, json::object& body) {
  // A raw filter wins outright: when it is present the --filter expressions are not even parsed,
  // so a mistake in them goes unreported.
  if (parts.raw_filter) {
    body["filter"] = std::move(*parts.raw_filter);
  } else if (const auto& exprs = opts.filter; !exprs.empty()) {
    json::array conditions;
    // Members by e-mail and "me" on first use; "today" is the context's clock.
    const properties::FilterLookups lookups = ServiceLookups(client, ctx);
    for (const auto& expr : exprs) {
      auto cond = properties::ParseFilter(expr, schema, lookups);
      if (!cond)
        return Wrap("invalid filter " + util::Quote(expr), cond.error().As(ErrorKind::kUsage));
      conditions.emplace_back(std::move(*cond));
    }
    // A single condition stands alone and several are joined: 'Status=Done' with 'Priority=High'
    // gives {"and": [first, second]}. The list cannot be empty here, because exprs was not.
    if (conditions.size() == 1)
      body["filter"] = std::move(conditions[0]);
    else
      body["filter"] = json::object{{"and", std::move(conditions)}};
  }
  if (!parts.sorts.empty()) body["sorts"] = std::move(parts.sorts);
  // A limit of 0 leaves page_size out of the body. With --all the limit only sets the page size,
  // as the cut to the limit in RunDbQuery is skipped then.
  if (std::int64_t limit = opts.limit; limit > 0)
    body["page_size"] = std::min(limit, client::kMaxPageSize);
  return {};
}

// Every sort names a property of the schema: a wrong name is refused before the query,
// with the names there are (the service would only say the query is invalid).
Result<void> KnownSorts(const json::array& sorts, const json::object* schema,
                        const std::vector<std::string>& columns) {
  // Without a schema there is nothing to check against, so the sorts go to the service as they
  // are.
  if (schema == nullptr) return {};
  for (const json::value& sort : sorts) {
    const json::value* property =
        sort.is_object() ? sort.get_object().if_contains("property") : nullptr;
    // A sort that has no property name as a string, such as one by timestamp, is passed over
    // rather than refused.
    if (property == nullptr || !property->is_string() || schema->contains(property->get_string()))
      continue;
    std::string known;
    for (const auto& c : columns) known += (known.empty() ? "" : ", ") + c;
    return Fail(ErrorKind::kUsage, "invalid sort: no property " +
                                       util::Quote(std::string_view(property->get_string())) +
                                       " in the database; the properties are: " + known);
  }
  return {};
}

// Where the title property stands among the shown columns: it gives way last on a terminal.
std::optional<std::size_t> TitleColumn(const json::object* schema,
                                       const std::vector<std::string>& columns) {
  // The null test sits in the loop condition, so a missing schema falls through to nullopt.
  for (std::size_t i = 0; schema != nullptr && i < columns.size(); ++i) {
    const json::value* def = schema->if_contains(columns[i]);
    const json::value* type =
        def && def->is_object() ? def->get_object().if_contains("type") : nullptr;
    // The result is a position among the shown columns, not in the schema: for the columns Status,
    // Name with Name as the title it is 1. If the title is not shown, there is no position.
    if (type != nullptr && type->is_string() && type->get_string() == "title") return i;
  }
  return std::nullopt;
}

// What each shown column holds, for the table's fitting: IDs (the row's own, relations,
// unique IDs) are never cut; dates, numbers and the like give way after long text.
std::vector<render::ColumnRole> ColumnRoles(const json::object* schema,
                                            const std::vector<std::string>& columns) {
  // One role is pushed per column, so roles[i] belongs to columns[i].
  std::vector<render::ColumnRole> roles;
  for (const std::string& column : columns) {
    const json::value* def = schema != nullptr ? schema->if_contains(column) : nullptr;
    const json::value* type =
        def && def->is_object() ? def->get_object().if_contains("type") : nullptr;
    const std::string_view t =
        type != nullptr && type->is_string() ? std::string_view(type->get_string()) : "";
    // These names mean the row's own values only when the schema has no such property. A number
    // property called "id" fails this test and becomes kCompact below.
    if (def == nullptr && (column == "id" || column == "url")) {
      roles.push_back(render::ColumnRole::kId);
    } else if (t == "relation" || t == "unique_id") {
      roles.push_back(render::ColumnRole::kId);
    } else if (t == "number" || t == "date" || t == "checkbox" || t == "created_time" ||
               t == "last_edited_time" || t == "select" || t == "status") {
      roles.push_back(render::ColumnRole::kCompact);
    } else {
      roles.push_back(render::ColumnRole::kText);
    }
  }
  return roles;
}

}  // namespace

// Checks run from cheap to costly: the flags and the ID are read before the schema is fetched, and
// sorts, columns and filters are settled before the first query is sent.
Result<void> RunDbQuery(const DbQueryOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string db_id, util::ResolveIDArg(opts.database));
  const bool all = opts.all;
  auto flag_parts = ReadFlagParts(opts);
  if (!flag_parts) return std::unexpected(flag_parts.error());

  auto target = ResolveDbArg(*client, db_id, opts.source, "get database schema");
  if (!target) return std::unexpected(target.error());
  // A bare pointer taken from the target's schema, so target has to stay alive and unchanged while
  // it is in use.
  const json::object* schema = PropertiesOf(target->schema);
  const std::string query_id = target->query_id();
  std::vector<std::string> all_columns = SchemaColumns(schema);
  // Done before --columns narrows the list, so the error names all the schema's columns, and
  // before flag_parts is moved from further down.
  if (auto known = KnownSorts(flag_parts->sorts, schema, all_columns); !known) return known;
  if (!opts.columns.empty()) {
    // The row's own ID and link can be shown too (a property of that name wins).
    std::vector<std::string> choices = all_columns;
    for (const char* own : {"id", "url"})
      if (std::find(choices.begin(), choices.end(), own) == choices.end())
        choices.emplace_back(own);
    auto picked = ChooseColumns(choices, opts.columns);
    if (!picked) return std::unexpected(picked.error().As(ErrorKind::kUsage));
    all_columns = std::move(*picked);
  }
  json::object body;
  if (auto r = AddFilterAndSorts(opts, std::move(*flag_parts), schema, *client, s.ctx(), body); !r)
    return r;

  // A limit above the service's page size is reached in several pages (without --all).
  const bool limited = !all && opts.limit > client::kMaxPageSize;
  // The title position and the roles are worked out here because all_columns is moved into the
  // sink's options just after.
  std::optional<std::size_t> title_column = TitleColumn(schema, all_columns);
  std::vector<render::ColumnRole> roles = ColumnRoles(schema, all_columns);
  std::unique_ptr<QuerySink> sink =
      ChooseQuerySink(s, {all, limited, std::move(all_columns), title_column, std::move(roles)});
  std::size_t count = 0;
  // Kept outside fetch because one arena serves all the pages, and take still reads a reply after
  // fetch has returned it.
  PageArena arena;
  // With --all, a query the service ends early goes on in passes by creation time.
  QueryWindows windows(std::move(body));
  // An optional, so that the progress display can be ended before the sink finishes; on an early
  // error return its destructor ends it.
  std::optional<ProgressScope> progress;
  progress.emplace(*client, "Querying database", "rows");
  bool incomplete = false;
  auto fetch = [&](const std::string& cursor) -> Result<json::object> {
    if (!cursor.empty()) windows.body()["start_cursor"] = cursor;
    std::vector<std::string> notes;
    auto reply = QueryPage(*client, query_id, windows.body(), arena, notes);
    if (!reply) return Wrap("query database", reply.error());
    for (const std::string& note : notes) s.ctx().Err() << "Warning: " << note << "\n";
    return reply;
  };
  client::CursorFields last;
  // Each page goes to the sink as it arrives; the rest of the reply is dropped.
  auto take = [&](json::object& reply) -> Result<void> {
    // Overwritten by each page, as is last, so after a loop both describe the final reply taken.
    // Next and Finish rely on that.
    incomplete = IsIncomplete(reply);
    last = client::CursorFieldsOf(reply);
    json::value* page = reply.if_contains("results");
    if (page != nullptr && page->is_array()) {
      // A service that sends more than was asked for is cut to the limit, in every form.
      if (const std::int64_t limit = opts.limit; !all && limit > 0) {
        json::array& results = page->get_array();
        // The rows still wanted: with a limit of 5 and 3 counted, room is 2, and a page of 4 loses
        // its last two. The comparison keeps the unsigned subtraction from wrapping once the limit
        // is reached.
        const std::size_t room =
            count < static_cast<std::size_t>(limit) ? static_cast<std::size_t>(limit) - count : 0;
        if (results.size() > room)
          results.erase(results.begin() + static_cast<std::ptrdiff_t>(room), results.end());
      }
      for (auto& el : page->get_array()) {
        if (all) {
          const RowStamp stamp = StampOf(el);
          // Asked before the row is recorded. A row without an ID is not treated as a repeat, so
          // it is always passed on.
          const bool seen = !stamp.id.empty() && windows.SeenBefore(stamp.id);
          // A repeated row still hands over its creation time, with an empty ID in place of its
          // own, but is neither counted nor shown.
          windows.Record(seen ? std::string_view() : stamp.id, stamp.created_time);
          if (seen) continue;
        }
        ++count;
        (*progress)->Add(1);
        if (auto taken = sink->Element(el); !taken) return taken;
      }
    }
    // Comes after the page's rows, and also when the reply has no results array. The sink sees the
    // array as already cut to the limit.
    sink->Reply(reply);
    return {};
  };
  if (limited) {
    // The loop chooses each page's size, which replaces the page_size that AddFilterAndSorts put
    // in the body.
    auto r = client::RunLimitedLoop(
        opts.cursor, opts.limit,
        [&](const std::string& cursor, std::int64_t size) {
          windows.body()["page_size"] = size;
          return fetch(cursor);
        },
        take);
    if (!r) return r;
  } else {
    // Only the first pass starts from --cursor; the step clears it, so each later pass begins with
    // an empty one. Without --all the body runs once.
    for (std::string cursor = opts.cursor;; cursor.clear()) {
      if (auto r = client::RunCursorLoop(cursor, all, fetch, take); !r) return r;
      if (!all) break;
      auto more = windows.Next(incomplete);
      if (!more) return Wrap("query database", more.error());
      if (!*more) break;
    }
  }
  // Ended first, so that the progress display is gone before Finish runs.
  progress.reset();
  return sink->Finish(count, last);
}

std::unique_ptr<cli::Command> NewDbQueryCmd(RunFn<DbQueryOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "query <db-id|url>";
  cmd->short_help = "Query a database with filters and sorts";
  cmd->long_help =
      "Query a database with optional filters and sorting.\n\n"
      "Simple filter syntax: property operator value\n"
      "Operators: = != > >= < <= ~= (contains)\n\n"
      "For complex filters (OR, nesting), use --filter-json with raw Notion API JSON.\n\n"
      "Examples:\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --filter 'Status=Done'\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --filter 'Date>=2026-01-01' --sort 'Date:desc'\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --filter 'Status=Done' --filter 'Priority=High'\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --filter-json "
      "'{\"or\":[{\"property\":\"Status\",\"status\":{\"equals\":\"Done\"}},"
      "{\"property\":\"Status\",\"status\":{\"equals\":\"Cancelled\"}}]}'\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --limit 5\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --columns Name,Status,Due\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --columns Name,id,url\n"
      "  quillet db query 1429989fe8ac4effbc8f57f56486db54 --all";
  cmd->args = cli::ArgRule::Exactly(1);
  // The limit's default of 0 stands for none given: the code above tests for limit > 0, while
  // AtLeast sets 1 as the smallest value to ask for.
  cmd->flags
      .StringList("filter", 'F', "Filter expression (e.g. 'Status=Done')", &DbQueryOptions::filter)
      .String("filter-json", 0, "", "Raw Notion API filter JSON (for complex OR/nested filters)",
              &DbQueryOptions::filter_json)
      .StringList("sort", 's', "Sort expression (e.g. 'Date:desc')", &DbQueryOptions::sort)
      .Int("limit", 'l', 0, "Maximum results per page", &DbQueryOptions::limit)
      .AtLeast(1)
      .String("cursor", 0, "", "Pagination cursor", &DbQueryOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &DbQueryOptions::all)
      .String("columns", 0, "",
              "Columns to show, in order (e.g. 'Name,Status,Due'; id and url: the row's own)",
              &DbQueryOptions::columns);
  AddSourceFlag(*cmd, &DbQueryOptions::source);
  cmd->formats = kTableFormats;
  cmd->args_completer = FirstArgumentByTitle("database");
  OnFlag(*cmd, "filter", FilterProperty());
  OnFlag(*cmd, "sort", SortExpression());
  OnFlag(*cmd, "columns", ColumnList());
  SetRun<DbQueryOptions>(*cmd, std::move(run), {{&DbQueryOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
