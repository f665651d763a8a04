/*
 * Creates many rows from one CSV, JSON or NDJSON file. The whole file is read and parsed first,
 * then the database's schema is resolved, and then the rows are posted one at a time in file
 * order. The schema decides both which names are passed over and how each value is typed. Problems
 * met while rows are built or posted are gathered in one list and reported at the end, so one bad
 * row does not stop those after it.
 */
#include <boost/json.hpp>
#include <set>

#include "commands/completion_values.h"
#include "commands/db/row_file.h"
#include "commands/db/shared/schema.h"
#include "commands/db/verbs.h"
#include "commands/progress_scope.h"
#include "commands/source_arg.h"
#include "commands/value_lookups.h"
#include "core/try.h"
#include "export/rows.h"
#include "properties/value.h"
#include "render/json.h"
#include "util/json_members.h"
#include "util/read_file.h"
#include "util/resolve_id.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

using exporting::PropertiesOf;
namespace {

namespace json = boost::json;

// Turns a parser's error into one that names the form the file was read as and, for the JSON
// forms, the shape expected. This helps when the form was detected and is not the one the user had
// in mind.
Result<void> ParseError(RowFileForm form, const Error& error) {
  switch (form) {
    case RowFileForm::kJson:
      return Fail("parse JSON: " + error.message() +
                  " (expected array of {\"Key\": \"Value\"} objects)");
    case RowFileForm::kNdjson:
      return Fail("parse NDJSON: " + error.message() + " (expected one object a line)");
    case RowFileForm::kCsv: return Fail("parse CSV: " + error.message());
  }
  // Reached only by a form outside the cases above; it also gives every path a return value.
  return Fail(error.message());
}

// The row's own "id" and "url" (unless the database has properties of those names) and
// the properties the service computes: an export holds them, a new row cannot take them.
bool IsSkipped(const std::string& name, const json::object* schema) {
  // Null when there is no schema or the schema lacks the name; both cases are then decided by the
  // name alone.
  const json::value* def = schema == nullptr ? nullptr : schema->if_contains(name);
  // If the database has its own property called "id", def is found and the column is kept or
  // skipped by its type. Without one, "id" is skipped, while an unknown name such as "Foo" is not,
  // so the row loop can report it.
  if (def == nullptr || !def->is_object()) return name == "id" || name == "url";
  return properties::IsComputedType(util::StringMember(def->get_object(), "type"));
}

// Every skipped name of the file, once each, in the order they first come.
std::vector<std::string> SkippedNames(const std::vector<RowItems>& rows,
                                      const json::object* schema) {
  std::vector<std::string> names;
  // The set answers whether a name was seen and the vector keeps the order: rows with the names
  // (id, Name) and (url, id) give id, url.
  std::set<std::string> seen;
  for (const RowItems& row : rows)
    for (const auto& item : row)
      if (!seen.contains(item.first) && IsSkipped(item.first, schema)) {
        seen.insert(item.first);
        names.push_back(item.first);
      }
  return names;
}

}  // namespace

// Errors up to and including the schema lookup end the run with no row created. From the row loop
// on, errors are collected instead, and rows already posted stay in the database whatever happens
// to later ones.
Result<void> RunDbAddBulk(const DbAddBulkOptions& opts, Session& s) {
  // The token is checked first, before the arguments; the client's first request comes later.
  QUILLET_TRY_DEREF(client::Client & client, s.Client());
  QUILLET_TRY(const std::string db_id, util::ResolveIDArg(opts.database));
  const std::string path = opts.file;
  if (path.empty()) return Fail(ErrorKind::kUsage, "--file is required");

  auto text = util::ReadWholeFile(path);
  if (!text) return Wrap("read file", text.error());
  // The form found here is used three times: to parse, to word a parse error, and to decide in the
  // loop whether values need converting from their exported text.
  const RowFileForm form = DetectRowFileForm(path, *text);
  auto rows = ParseRowFile(*text, form);
  if (!rows) return ParseError(form, rows.error());
  // Refused before the database is resolved, since there would be nothing to post.
  if (rows->empty()) return Fail("no items in file");

  auto target = ResolveDbArg(client, db_id, opts.source, "get database schema");
  if (!target) return std::unexpected(target.error());
  const json::object* schema = PropertiesOf(target->schema);
  // What an export holds that no write can set is passed over, named once.
  if (auto skipped = SkippedNames(*rows, schema); !skipped.empty()) {
    std::string names;
    for (const auto& name : skipped) names += (names.empty() ? "" : ", ") + util::Quote(name);
    s.ctx().Err() << "Note: skipped, as the service sets them: "
                  << util::SafeText(names, util::LineBreaks::kKeep) << "\n";
  }

  // Built once and shared by every row, not once per row.
  const properties::FilterLookups lookups = ServiceLookups(client, s.ctx());
  const bool json_mode = s.JsonMode();
  const std::size_t total = rows->size();
  // Counts only the rows the service accepted. With 5 rows and 2 refused posts, the summary says
  // 3/5 and the run ends with "2 of 5 rows failed".
  std::size_t created = 0;
  std::vector<std::string> errors;
  std::ostream& out = s.ctx().Out();
  // Progress goes to stderr, on a terminal only, like every other progress line.
  ProgressScope progress(client, "Adding rows", "rows");

  // n counts from 1 so that labels match how people count rows, hence the n - 1 in the index. The
  // first label is "row 1", which for a CSV file is not the line number when a header line comes
  // first.
  for (std::size_t n = 1; n <= total; ++n) {
    const std::string row_label = "row " + std::to_string(n);
    json::object properties;
    for (auto& [name, value] : (*rows)[n - 1]) {
      // Uses the same test as the note printed earlier, so the names passed over here are the ones
      // the user was told about.
      if (IsSkipped(name, schema)) continue;
      const json::value* def = schema == nullptr ? nullptr : schema->if_contains(name);
      if (def == nullptr || !def->is_object()) {
        // Leaves out this property only: the inner loop goes on and the row is still posted with
        // the rest. The list can therefore hold several entries for one row, and its length is not
        // the number of failed rows.
        errors.push_back(row_label + ": property " + util::Quote(name) + " not found");
        continue;
      }
      const std::string type = util::StringMember(def->get_object(), "type");
      // NDJSON values go on as parsed; those from CSV and JSON are first converted from the
      // export's cell text, guided by the property's type. The value is moved out of rows, so a
      // row can be built only once.
      if (form != RowFileForm::kNdjson) value = ExportedCellText(type, std::move(value));
      auto built = properties::CheckedPropertyValue(name, type, value, lookups);
      if (!built) {
        errors.push_back(row_label + ": " + built.error().message());
        continue;
      }
      // Assigning by name means that a name repeated within a row keeps its last valid value.
      properties[name] = std::move(*built);
    }
    json::object body;
    body["parent"] = client::RowParent(client, *target);
    body["properties"] = std::move(properties);
    // A refused post is recorded under the row's label and the loop moves on to the next row;
    // nothing here tries it again.
    if (auto reply = client.Post("/v1/pages", body); !reply) {
      errors.push_back(row_label + ": " + reply.error().message());
      continue;
    }
    ++created;
    progress->SetCount(static_cast<std::int64_t>(created));
  }
  // Ends the progress display before the summary is written.
  progress->Done();

  if (json_mode) {
    json::object summary;
    summary["created"] = static_cast<std::int64_t>(created);
    summary["total"] = static_cast<std::int64_t>(total);
    if (errors.empty()) {
      // Without errors the member is still present, as null and not as an empty array, so readers
      // of the JSON must accept both null and a list.
      summary["errors"] = nullptr;
    } else {
      json::array list;
      for (auto& e : errors) list.emplace_back(e);
      summary["errors"] = std::move(list);
    }
    // The summary is printed before the failure status below is returned, so scripts get the
    // counts even from a run that fails.
    if (auto r = s.PrintJSON(summary); !r) return r;
  } else {
    out << "✓ " << created << "/" << total << " rows created\n";
    for (const auto& e : errors)
      out << "  ✗ " << util::SafeText(e, util::LineBreaks::kKeep) << "\n";
  }
  // Scripts rely on the status: rows that were not created make the run fail.
  if (created < total)
    return Fail(std::to_string(total - created) + " of " + std::to_string(total) + " rows failed");
  return {};
}

std::unique_ptr<cli::Command> NewDbAddBulkCmd(RunFn<DbAddBulkOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "add-bulk <db-id|url>";
  cmd->short_help = "Bulk add rows from a JSON, NDJSON or CSV file";
  cmd->long_help =
      "Add multiple rows to a database from a file: what `db export` writes (CSV, JSON or\n"
      "NDJSON), or a JSON array of objects with property key-value pairs.\n\n"
      "The form is the file's extension (.csv, .json, .ndjson or .jsonl), otherwise its\n"
      "content. Values are typed as `quillet help values` says; JSON values of any type are\n"
      "taken (lists joined with \", \", {\"start\",\"end\"} as a date range, null clears), and\n"
      "CSV cells as the export writes them (✓/✗, \"start → end\"). People are given by user\n"
      "ID, e-mail, name or \"me\". The row's id and url and the properties the service\n"
      "computes (formulas, rollups, created/edited times and users, unique IDs) are skipped,\n"
      "named once on stderr.\n\n"
      "Examples:\n"
      "  quillet db add-bulk 1429989fe8ac4effbc8f57f56486db54 --file items.json\n"
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54 -o rows.csv && quillet db add-bulk 9cf79803904f4b528b4da102b6a71798 --file rows.csv\n\n"
      "  # items.json:\n"
      "  # [\n"
      "  #   {\"Name\": \"Task A\", \"Status\": \"Todo\"},\n"
      "  #   {\"Name\": \"Task B\", \"Status\": \"Done\", \"Priority\": \"High\"}\n"
      "  # ]";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("file", 0, "", "JSON, NDJSON or CSV file with rows to create (required)",
                    &DbAddBulkOptions::file);
  AddSourceFlag(*cmd, &DbAddBulkOptions::source);
  cmd->args_completer = FirstArgumentByTitle("database");
  // Only the database is positional; the file comes through --file, whose absence is caught in the
  // run function and not by the argument rule.
  SetRun<DbAddBulkOptions>(*cmd, std::move(run), {{&DbAddBulkOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
