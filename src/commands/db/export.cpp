#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "client/client.h"
#include "client/paginate.h"
#include "commands/db/export_file.h"
#include "commands/db/export_format.h"
#include "commands/db/query_page.h"
#include "commands/db/query_windows.h"
#include "commands/db/rows.h"
#include "commands/db/typed_page.h"
#include "commands/db/verbs.h"
#include "commands/progress_scope.h"
#include "util/atomic_file.h"
#include "util/background_worker.h"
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

// One page of results on its way to export text.
struct PageBatch {
  PageBatch(std::shared_ptr<const ExportLayout> layout, std::size_t index)
      : text(std::move(layout)), index(index) {}
  ExportText text;
  std::size_t index;        // place among the pages of every pass
  std::size_t results = 0;  // elements of `results`, rows or not, not seen in a pass before
  Result<void> decoded;
  Result<void> written;     // streamed forms only
  bool incomplete = false;  // the service ended the query early with this page
  PassStamps stamps;        // its rows as later passes need them
};

// Writes a streamed page's text where it goes; called in page order, one page at a time.
using BatchWriter = std::function<Result<void>(const PageBatch&)>;

// Worker threads that decode and reduce pages, each with its own arena and row reducer.
// Pages are dealt out in turn, so a lane never holds more than the page it works on; a page
// reduced before the pages ahead of it waits as text only.
class Lanes {
 public:
  explicit Lanes(const QueryWindows& windows) : windows_(windows) {}
  ~Lanes() {
    if (side_) side_->Stop();
    for (auto& lane : lanes_) lane->worker.Stop();
  }

  // Decoding and reducing a page takes two to three times as long as receiving and
  // skimming it: three lanes keep up with one connection. Lanes that also write (the
  // streamed form) are at times held up by a write waiting for the disk, and a fourth lane
  // keeps the main thread from waiting for them; their simdjson pages are small, while the
  // table forms' Boost.JSON pages take several times their reply's size, so these keep to
  // three. One processor stays with the main thread. A thread the system refuses (a
  // process limit) leaves the lanes made so far to do the work; with none, the export
  // fails with the reason.
  // With `writer`, each page is written as soon as it and the pages before it are reduced,
  // and its text is then let go: memory stays flat whatever the export's size.
  Result<void> Start(const std::vector<std::string>& columns, BatchWriter writer = {}) {
    writer_ = std::move(writer);
    const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
    const unsigned wanted = std::min(writer_ ? 4u : 3u, processors - 1);
    for (unsigned i = 0; i < wanted; ++i) {
      try {
        lanes_.push_back(std::make_unique<Lane>(columns));
      } catch (const std::system_error& e) {
        if (lanes_.empty()) return Fail(std::string("start worker: ") + e.what());
        break;
      }
    }
    return {};
  }
  void Reduce(PageBatch& batch, std::string reply) {
    Lane& lane = NextLane();
    lane.worker.Hand([this, &lane, &batch, reply = std::move(reply)] {
      // Nothing thrown leaves the lane: it becomes this page's error.
      try {
        // Room for a page's text at once spares copying it over as it grows.
        if (lane.text_size > 0) batch.text.Reserve(lane.text_size + lane.text_size / 8);
        batch.decoded = ReducePage(lane, batch, reply, windows_);
        lane.text_size = batch.text.text().size();
      } catch (const std::exception& e) {
        batch.decoded = Fail(e.what());
      }
      if (!batch.decoded) failed_ = true;
      if (writer_) WriteInOrder(batch);
    });
  }
  // Runs `task` on a thread of its own, so that no page waits for it; on a lane if the
  // system refuses the thread.
  void Beside(std::function<void()> task) {
    if (!side_) {
      try {
        side_ = std::make_unique<util::BackgroundWorker>();
      } catch (const std::system_error&) {
        NextLane().worker.Hand(std::move(task));
        return;
      }
    }
    side_->Hand(std::move(task));
  }
  void Finish() {
    for (auto& lane : lanes_) lane->worker.Wait();
    if (side_) side_->Wait();
  }
  // Whether a page has turned out malformed: fetching more would be wasted.
  bool failed() const { return failed_; }
  // Pages are dealt out in turn and a lane takes one at a time: once page k is handed over,
  // every page up to k - size() is done.
  std::size_t size() const { return lanes_.size(); }

 private:
  struct Lane {
    explicit Lane(const std::vector<std::string>& columns) : reducer(columns) {}
    PageArena arena;
    RowReducer reducer;
    TypedPageReader typed;  // NDJSON
    std::size_t text_size = 0;  // of the lane's page before: the next is much alike
    util::BackgroundWorker worker;  // last: its thread ends before what it uses goes
  };

  // Tasks are dealt out in turn.
  Lane& NextLane() { return *lanes_[next_++ % lanes_.size()]; }

  // Rows seen in an earlier pass are left out; the ones kept are stamped for the next.
  static Result<void> ReducePage(Lane& lane, PageBatch& batch, const std::string& reply,
                                 const QueryWindows& windows) {
    // Whether the row is new to this export; either way it is stamped for the next pass.
    auto keep = [&](const RowStamp& stamp) {
      const bool seen = !stamp.id.empty() && windows.SeenBefore(stamp.id);
      batch.stamps.Add(seen ? std::string_view() : stamp.id, stamp.created_time);
      if (!seen) ++batch.results;
      return !seen;
    };
    if (batch.text.format() == ExportFormat::kNdjson) {
      auto incomplete = lane.typed.Read(reply, lane.arena, batch.text, keep);
      if (!incomplete) return std::unexpected(incomplete.error());
      batch.incomplete = *incomplete;
      return {};
    }
    auto page = client::DecodeObject(reply, lane.arena.Fresh());
    if (!page) return std::unexpected(page.error());
    batch.incomplete = IsIncomplete(*page);
    const json::value* results = page->if_contains("results");
    if (results == nullptr || !results->is_array()) return {};
    for (const auto& el : results->get_array()) {
      if (!keep(StampOf(el))) continue;
      if (auto row = lane.reducer.Reduce(el)) batch.text.Add(*row);
    }
    return {};
  }

  // Pages are written in page order, and nothing after a page that failed, so the output is
  // a prefix of the export. A lane whose page is not next parks it and goes on to its next
  // page; the lane that writes the page before writes the parked ones after it.
  void WriteInOrder(PageBatch& batch) {
    std::unique_lock lock(order_mutex_);
    parked_.emplace(batch.index, &batch);
    if (writing_) return;  // the lane writing now takes this page in its turn
    writing_ = true;
    for (auto it = parked_.find(next_write_); it != parked_.end(); it = parked_.find(next_write_)) {
      PageBatch& next = *it->second;
      parked_.erase(it);
      lock.unlock();
      Write(next);
      lock.lock();
      ++next_write_;
    }
    writing_ = false;
  }
  // Called by one lane at a time, in page order.
  void Write(PageBatch& batch) {
    if (!stopped_ && batch.decoded) {
      try {
        batch.written = writer_(batch);
      } catch (const std::exception& e) {
        batch.written = Fail(ErrorKind::kOutput, e.what());
      }
    }
    if (!batch.decoded || !batch.written) {
      stopped_ = true;
      failed_ = true;
    }
    batch.text.Release();
  }

  BatchWriter writer_;
  std::mutex order_mutex_;
  std::map<std::size_t, PageBatch*> parked_;  // reduced, waiting for the pages before
  std::size_t next_write_ = 0;
  bool writing_ = false;  // a lane is writing pages
  bool stopped_ = false;  // read and set only by the lane writing
  const QueryWindows& windows_;
  std::atomic<bool> failed_{false};  // before the lanes, whose tasks set it
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::unique_ptr<util::BackgroundWorker> side_;
  std::size_t next_ = 0;
};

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
      if (s.Filtering()) {
        for (std::size_t at = 0; at < text.size() && ran;) {
          const std::size_t end = text.find('\n', at);
          ran = s.FilterInto(text.substr(at, end - at), filtered);
          at = end + 1;
        }
        text = filtered;
      }
      if (auto written = emit(text); !written) return Wrap("write output", written.error());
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
    if (file_writer && batches.size() > lanes.size()) {
      if (auto r = write_done(batches.size() - lanes.size()); !r) return std::unexpected(r.error());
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
      auto ran = s.FilterInto(whole, filtered);
      if (sent) sent = emit(filtered);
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
