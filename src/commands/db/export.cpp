#include <boost/json.hpp>
#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "client/client.h"
#include "client/paginate.h"
#include "commands/db/export_file.h"
#include "commands/db/export_format.h"
#include "commands/db/export_lanes.h"
#include "commands/db/query_page.h"
#include "commands/db/query_windows.h"
#include "commands/db/verbs.h"
#include "commands/progress_scope.h"
#include "util/atomic_file.h"
#include "util/os_error.h"
#include "util/resolve_id.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

// A closed pipe on stdout (`| head`) means the reader has all it wants: the export ends
// quietly, which the error's kind says.
Result<void> WriteToStdout(std::ostream& out, std::string_view chunk) {
  errno = 0;
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  out.flush();
  if (out) return {};
  if (errno == EPIPE) return Fail(ErrorKind::kPipeClosed, "standard output is closed");
  return Fail(ErrorKind::kOutput, errno != 0 ? util::ErrnoText(errno) : "output stream failed");
}

// The closing line, as one string: standard error is unbuffered and takes each piece alone.
std::string ExportedLine(std::size_t rows, std::string_view path) {
  std::string line = "✓ Exported " + std::to_string(rows) + " rows to ";
  line.append(path);
  line += '\n';
  return line;
}

}  // namespace

Result<void> RunDbExport(const DbExportOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto db_id_arg = util::ResolveIDArg(opts.database);
  if (!db_id_arg) return std::unexpected(db_id_arg.error());
  const std::string db_id = std::move(*db_id_arg);
  ExportFormat format = ParseExportFormat(opts.format);
  // --jq reads JSON: the JSON form whole, or each line of the NDJSON one.
  if (s.Filtering() && format != ExportFormat::kNdjson) format = ExportFormat::kJson;
  const bool streamed = format == ExportFormat::kNdjson;
  const std::string output = opts.output;
  // An output file that cannot be made fails the run before the first page is fetched.
  if (!output.empty()) {
    if (auto creatable = util::AtomicFile::CheckCreatable(output); !creatable)
      return Wrap("create output file", creatable.error());
  }
  // The output file is made before the first request: a path that cannot be written, or a
  // read-only target without --force, costs no query. Ctrl-C removes its temporary file.
  std::optional<util::AtomicFile> file;
  std::optional<RemoveOnInterrupt> removal;
  if (!output.empty()) {
    auto created = CreateExportFile(output, opts.force);
    if (!created) return Wrap("create output file", created.error());
    file.emplace(std::move(*created));
    removal.emplace(file->temp_path());
  }

  auto db = client->GetDatabase(db_id);
  if (!db) return Wrap("get database", db.error());
  const std::vector<std::string> columns = SchemaColumns(PropertiesOf(*db));
  const auto layout = std::make_shared<const ExportLayout>(format, columns, opts.safe_csv);

  auto emit = [&](std::string_view chunk) -> Result<void> {
    if (file) return file->Write(chunk);
    // A filter's raw strings carry the service's text: made safe for a terminal, as every
    // other --jq output is (our own JSON text has its controls escaped already).
    if (s.Filtering() && s.ctx().stdout_is_terminal)
      return WriteToStdout(s.ctx().Out(), util::SafeText(chunk, util::LineBreaks::kKeep));
    return WriteToStdout(s.ctx().Out(), chunk);
  };
  // A file of the table forms is written while the pages come (its temporary file appears
  // whole or not at all), so memory stays that of a few pages; standard output gets nothing
  // before the last page, so that a failure leaves only the error.
  std::optional<ExportWriter> file_writer;
  if (file && !streamed && !s.Filtering()) {
    file_writer.emplace(format, columns, [&](std::string_view chunk) { return file->Write(chunk); },
                        opts.safe_csv);
  }
  std::size_t batches_written = 0;  // batches already in the file
  // The streamed form is written by the lanes, page by page.
  BatchWriter writer;
  if (streamed) {
    writer = [&](const PageBatch& batch) -> Result<void> {
      std::string filtered;
      Result<void> ran;
      std::string_view text = batch.text.text();
      // A filter's results are written as they come: a program may make far more than a page.
      auto drain = [&](std::string& chunk) -> Result<void> {
        auto written = emit(chunk);
        chunk.clear();
        if (!written) return Wrap("write output", written.error());
        return {};
      };
      if (s.Filtering()) {
        for (std::size_t at = 0; at < text.size() && ran;) {
          const std::size_t end = text.find('\n', at);
          ran = s.FilterInto(text.substr(at, end - at), filtered, drain);
          at = end + 1;
        }
        text = filtered;
      }
      // After a failed write (the drain's) there is nothing left to write.
      if (!text.empty()) {
        if (auto written = emit(text); !written) return Wrap("write output", written.error());
      }
      return ran;
    };
  }

  // The main thread only fetches: it reads each reply's cursor fields and asks for the next
  // page at once, while workers decode pages (which checks them) and reduce them to export
  // text. Memory follows the export's size plus a few pages in flight, never the whole of
  // the service's much larger JSON.
  // A query the service ends early goes on in passes by creation time; between passes the
  // lanes are idle, so the rows seen so far can be told to them.
  std::deque<PageBatch> batches;
  QueryWindows windows(json::object{{"page_size", 100}});
  std::string path = "/v1/databases/" + util::PathEscape(db_id) + "/query";
  Lanes lanes(windows);
  client->SetRepliesHandedOff(true);  // the lanes decode them
  if (auto started = lanes.Start(columns, writer); !started) return started;
  // The file the export replaces leaves the page cache while the first pages come, so that
  // the rename at the end has less to free.
  if (file) lanes.Beside([&file] { file->ReleaseReplacedCache(); });
  // Rows are counted on the worker lanes; the line counts the pages fetched.
  std::optional<ProgressScope> progress;
  progress.emplace(*client, "Exporting rows", "pages");
  // Writes the finished batches before `end` to the file and frees their text.
  auto write_done = [&](std::size_t end) -> Result<void> {
    for (; batches_written < end; ++batches_written) {
      PageBatch& batch = batches[batches_written];
      if (!batch.decoded) return Wrap("query database", batch.decoded.error());
      if (auto r = file_writer->Batch(batch.text); !r) return Wrap("write output", r.error());
      batch.text.Release();
    }
    return {};
  };
  auto step = [&](const std::string& cursor) -> Result<client::CursorFields> {
    if (lanes.failed()) return client::CursorFields{};  // the batch says why
    json::object& body = windows.body();
    if (!cursor.empty()) body["start_cursor"] = cursor;
    auto reply = client->Post(path, body);
    if (!reply) return Wrap("query database", reply.error());
    auto fields = client::ReadCursorFields(*reply);
    if (!fields) return Wrap("query database", fields.error());
    (*progress)->Add(1);
    PageBatch& batch = batches.emplace_back(layout, batches.size());
    lanes.Reduce(batch, std::move(*reply));
    if (file_writer) {
      if (auto r = write_done(lanes.Finished()); !r) return std::unexpected(r.error());
    }
    return fields;
  };
  std::size_t fetched = 0;
  std::vector<const ExportText*> texts;
  for (;;) {
    const std::size_t pass_start = batches.size();
    auto looped = client::RunCursorSteps("", true, step);
    lanes.Finish();
    if (!looped) return looped;
    // Only a pass the service cut short needs its rows' stamps: the next one starts from them.
    const bool incomplete = batches.size() > pass_start && batches.back().incomplete;
    for (std::size_t i = pass_start; i < batches.size(); ++i) {
      PageBatch& batch = batches[i];
      if (!batch.decoded) return Wrap("query database", batch.decoded.error());
      if (!batch.written) return std::unexpected(batch.written.error());
      fetched += batch.results;
      texts.push_back(&batch.text);
      if (incomplete) windows.Record(batch.stamps);
      batch.stamps = {};
    }
    auto more = windows.Next(incomplete);
    if (!more) return Wrap("query database", more.error());
    if (!*more) break;
  }
  // The threads end while the file is finished: their exits overlap its writes and syncs
  // rather than follow them.
  lanes.Stop();
  progress.reset();

  if (file_writer) {
    if (auto r = write_done(batches.size()); !r) return r;
    auto finished = file_writer->Finish();
    if (finished) finished = file->Commit();
    if (!finished) return Wrap("write output", finished.error());
    s.ctx().Err() << ExportedLine(fetched, output);
    return {};
  }
  Result<void> sent;
  if (!streamed) {
    if (s.Filtering()) {
      std::string whole;
      sent = WriteExport(format, columns, texts, [&](std::string_view chunk) -> Result<void> {
        whole.append(chunk);
        return {};
      });
      std::string filtered;
      auto ran = s.FilterInto(whole, filtered, [&](std::string& chunk) -> Result<void> {
        auto written = emit(chunk);
        chunk.clear();
        if (!written) return Wrap("write output", written.error());
        return {};
      });
      if (sent && !filtered.empty()) sent = emit(filtered);
      if (sent && !ran) return ran;  // a file is not kept with a failed filter's output
    } else if (s.ctx().stdout_is_terminal) {
      // Shown, not saved: the service's text made safe for the terminal, as everywhere else.
      std::string shown;
      sent = WriteExport(format, columns, texts, [&](std::string_view chunk) -> Result<void> {
        shown.append(chunk);
        return {};
      }, opts.safe_csv);
      if (sent) sent = WriteToStdout(s.ctx().Out(), util::SafeText(shown, util::LineBreaks::kKeep));
    } else {
      sent = WriteExport(format, columns, texts, emit, opts.safe_csv);
    }
  }
  if (sent && file) sent = file->Commit();
  if (!sent) return Wrap("write output", sent.error());
  if (file) s.ctx().Err() << ExportedLine(fetched, output);
  return {};
}

std::unique_ptr<cli::Command> NewDbExportCmd(RunFn<DbExportOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "export <db-id|url>";
  cmd->short_help = "Export database rows to CSV, JSON, or Markdown";
  cmd->long_help =
      "Export all rows from a database to various formats.\n\n"
      "Formats:\n"
      "  csv  - Comma-separated values (default)\n"
      "  json - Array of JSON objects\n"
      "  md   - Markdown table\n"
      "  ndjson (or jsonl) - One JSON object per row, written as the rows arrive\n\n"
      "NDJSON rows hold typed values, with the row's \"id\" and \"url\":\n"
      "  number → number, checkbox → true or false\n"
      "  title, text, select, status, url, email, phone, created/edited time → string\n"
      "  multi-select, people, files → array of names; relation → array of page IDs\n"
      "  date → its start as a string, or {\"start\", \"end\"} for a range\n"
      "  created/edited by → the user's name; formula, rollup → the value of their result\n"
      "  unique ID → \"PREFIX-N\" (N without a prefix); an empty value → null\n"
      "With --jq, the filter runs over the JSON form, or over each NDJSON row.\n\n"
      "Examples:\n"
      "  quillet db export abc123\n"
      "  quillet db export abc123 --format json\n"
      "  quillet db export abc123 --format md --output report.md\n"
      "  quillet db export abc123 --format ndjson --jq 'select(.Done) | .id'\n"
      "  quillet db export abc123 -o data.csv\n"
      "  quillet db export abc123 --safe-csv -o for-a-spreadsheet.csv";
  cmd->args = cli::ArgRule::Exactly(1);
  // Its own --format (and -f) takes the place of the global one on this command.
  cmd->flags
      .String("format", 'f', "csv", "Output format: csv, json, md, ndjson",
              &DbExportOptions::format)
      .OneOf({"csv", "json", "md", "ndjson"}, {"markdown", "jsonl"})
      .String("output", 'o', "", "Output file path (default: stdout)", &DbExportOptions::output)
      .Bool("safe-csv", 0, false,
            "Prefix CSV cells starting with = + - @ tab or CR with ' (no spreadsheet formulas)",
            &DbExportOptions::safe_csv)
      .Bool("force", 0, false, "Replace a read-only output file", &DbExportOptions::force);
  SetRun<DbExportOptions>(*cmd, std::move(run), {{&DbExportOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
