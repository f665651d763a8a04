#include <boost/json.hpp>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/db/export_file.h"
#include "commands/db/verbs.h"
#include "commands/progress_scope.h"
#include "commands/source_arg.h"
#include "core/try.h"
#include "export/export_run.h"
#include "export/export_sink.h"
#include "export/export_text.h"
#include "export/rows.h"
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
// The reason is the write's own, or the one the real stdout kept from an earlier failed write.
Result<void> WriteToStdout(const Context& ctx, std::string_view chunk) {
  std::ostream& out = ctx.Out();
  errno = 0;
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  out.flush();
  if (out) return {};
  int err = errno;
  if (err == 0 && ctx.out_error) err = ctx.out_error();
  if (err == EPIPE) return Fail(ErrorKind::kPipeClosed, "standard output is closed");
  return Fail(ErrorKind::kOutput, err != 0 ? util::ErrnoText(err) : "output stream failed");
}

// The closing line, as one string: standard error is unbuffered and takes each piece alone.
std::string ExportedLine(std::size_t rows, std::string_view path) {
  std::string line = "✓ Exported " + std::to_string(rows) + " rows to ";
  line.append(path);
  line += '\n';
  return line;
}

// The output file, written while the pages come; kept by the rename at the end.
class FileTarget : public exporting::ExportTarget {
 public:
  explicit FileTarget(util::AtomicFile& file) : file_(file) {}
  bool Streams() const override { return true; }
  Result<void> Write(std::string_view chunk) override { return file_.Write(chunk); }
  Result<void> Close() override {
    if (auto committed = file_.Commit(); !committed) return Wrap("write output", committed.error());
    return {};
  }

 private:
  util::AtomicFile& file_;
};

// Standard output, in pieces.
class StdoutTarget : public exporting::ExportTarget {
 public:
  explicit StdoutTarget(const Context& ctx) : ctx_(ctx) {}
  bool Streams() const override { return false; }
  Result<void> Write(std::string_view chunk) override { return WriteToStdout(ctx_, chunk); }
  Result<void> Close() override { return {}; }

 private:
  const Context& ctx_;
};

// Standard output on a terminal, in pieces: a --jq program's strings carry the service's text,
// made safe as every other --jq output is (our own JSON text has its controls escaped).
class SafeStdoutTarget : public StdoutTarget {
 public:
  using StdoutTarget::StdoutTarget;
  Result<void> Write(std::string_view chunk) override {
    return StdoutTarget::Write(util::SafeText(chunk, util::LineBreaks::kKeep));
  }
};

// Writes what a filter made so far, then empties it: a program may make far more than a page.
Result<void> DrainTo(exporting::ExportTarget& target, std::string& chunk) {
  auto written = target.Write(chunk);
  chunk.clear();
  if (!written) return Wrap("write output", written.error());
  return {};
}

// Text made whole, then handed on: shown on a terminal (made safe), or through --jq.
class WholeTarget : public exporting::ExportTarget {
 public:
  bool Streams() const override { return false; }
  Result<void> Write(std::string_view chunk) override {
    whole_.append(chunk);
    return {};
  }

 protected:
  std::string whole_;
};

// Shown, not saved: the service's text made safe for the terminal, as everywhere else.
class TerminalTarget : public WholeTarget {
 public:
  explicit TerminalTarget(const Context& ctx) : ctx_(ctx) {}
  Result<void> Close() override {
    auto sent = WriteToStdout(ctx_, util::SafeText(whole_, util::LineBreaks::kKeep));
    if (!sent) return Wrap("write output", sent.error());
    return {};
  }

 private:
  const Context& ctx_;
};

// The JSON form through --jq, then to `next`; a file is not kept with a failed filter's output.
class FilteredTarget : public WholeTarget {
 public:
  FilteredTarget(const Session& s, exporting::ExportTarget& next) : s_(s), next_(next) {}
  Result<void> Close() override {
    std::string filtered;
    auto ran = s_.FilterInto(whole_, filtered,
                             [this](std::string& chunk) { return DrainTo(next_, chunk); });
    if (!filtered.empty()) {
      if (auto sent = next_.Write(filtered); !sent) return Wrap("write output", sent.error());
    }
    if (!ran) return ran;
    return next_.Close();
  }

 private:
  const Session& s_;
  exporting::ExportTarget& next_;
};

}  // namespace

Result<void> RunDbExport(const DbExportOptions& opts, Session& s) {
  using exporting::ExportFormat;
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string db_id, util::ResolveIDArg(opts.database));
  ExportFormat format = exporting::ParseExportFormat(opts.format);
  // --jq reads JSON: the JSON form whole, or each line of the NDJSON one.
  if (s.Filtering() && format != ExportFormat::kNdjson) format = ExportFormat::kJson;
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

  auto db = ResolveDbArg(*client, db_id, opts.source, "get database");
  if (!db) return std::unexpected(db.error());
  const std::vector<std::string> columns =
      exporting::SchemaColumns(exporting::PropertiesOf(db->schema));

  // Where the bytes go, and the sink of the form.
  std::optional<FileTarget> to_file;
  std::optional<StdoutTarget> to_stdout;
  std::optional<SafeStdoutTarget> to_terminal;
  exporting::ExportTarget* target = nullptr;
  const bool on_terminal = !file && s.ctx().stdout_is_terminal;
  if (file)
    target = &to_file.emplace(*file);
  else if (on_terminal && s.Filtering() && format == ExportFormat::kNdjson)
    target = &to_terminal.emplace(s.ctx());
  else
    target = &to_stdout.emplace(s.ctx());
  std::optional<FilteredTarget> filtered;
  std::optional<TerminalTarget> shown;
  if (format != ExportFormat::kNdjson) {
    if (on_terminal) target = &shown.emplace(s.ctx());
    if (s.Filtering()) target = &filtered.emplace(s, *target);
  }
  std::unique_ptr<exporting::ExportSink> sink;
  switch (format) {
    case ExportFormat::kCsv:
      sink = std::make_unique<exporting::CsvSink>(columns, opts.safe_csv, *target);
      break;
    case ExportFormat::kMarkdown:
      sink = std::make_unique<exporting::MarkdownSink>(columns, *target);
      break;
    case ExportFormat::kJson: sink = std::make_unique<exporting::JsonSink>(columns, *target); break;
    case ExportFormat::kNdjson: {
      exporting::NdjsonSink::LineFilter per_row;
      if (s.Filtering())
        per_row = [&s, target](std::string_view line, std::string& out) {
          return s.FilterInto(line, out,
                              [target](std::string& chunk) { return DrainTo(*target, chunk); });
        };
      sink = std::make_unique<exporting::NdjsonSink>(*target, std::move(per_row));
      break;
    }
  }

  exporting::PageOutput pages_to = sink->Pages();
  // The file the export replaces leaves the page cache while the first pages come, so that
  // the rename at the end has less to free.
  if (file) pages_to.beside = [&file] { file->ReleaseReplacedCache(); };
  pages_to.warn = [&](std::string_view note) { s.ctx().Err() << "Warning: " << note << "\n"; };
  exporting::KeepFreedMemory();
  exporting::ExportedPages pages;
  std::optional<ProgressScope> progress;
  progress.emplace(*client, "Exporting rows", "pages");  // rows are counted on the lanes
  const auto layout =
      std::make_shared<const exporting::ExportLayout>(format, columns, opts.safe_csv);
  if (auto ran = exporting::RunExport(*client, db->query_id(), layout, pages_to, pages); !ran)
    return ran;
  progress.reset();
  if (auto finished = sink->Finish(pages); !finished) return finished;
  if (file) s.ctx().Err() << ExportedLine(pages.rows, output);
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
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54 --format json\n"
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54 --format md --output report.md\n"
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54 --format ndjson --jq 'select(.Done) | .id'\n"
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54 -o data.csv\n"
      "  quillet db export 1429989fe8ac4effbc8f57f56486db54 --safe-csv -o for-a-spreadsheet.csv";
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
  cmd->args_completer = FirstArgumentByTitle("database");
  SetRun<DbExportOptions>(*cmd, std::move(run), {{&DbExportOptions::database}});
  return cmd;
}

}  // namespace quillet::commands
