#include "export/export_run.h"

#include "client/data_sources.h"

#include <malloc.h>

#include <boost/json.hpp>
#include <string>

#include "client/paginate.h"
#include "export/query_windows.h"
#include "export/reply_skim.h"
#include "export/streaming_copy.h"
#include "render/progress.h"
#include "util/text.h"

namespace quillet::exporting {
namespace {

namespace json = boost::json;

// A query page as text, for a lane to decode. It is written with streaming stores: the lanes
// read it next, and the main thread, the export's critical path, neither fills its cache with
// it nor fetches back lines a lane still holds.
Result<std::string> FetchPage(client::Client& client, std::string_view path,
                              const json::object& body) {
  client::Client::ReplyBuffer into;
  into.append = [](std::string& text, std::string_view piece) { AppendStreaming(text, piece); };
  const json::value request = body;
  if (auto r = client.DoInto("POST", path, &request, into); !r) return std::unexpected(r.error());
  return std::move(into.text);
}

}  // namespace

std::vector<const ExportText*> ExportedPages::Texts() const {
  std::vector<const ExportText*> texts;
  texts.reserve(batches.size());
  for (const PageBatch& batch : batches) texts.push_back(&batch.text);
  return texts;
}

// Pages of results and replies of a few hundred kilobytes come and go all run long, on
// several threads. By default glibc maps each such block anew and gives freed memory back at
// once, which costs page faults and flushes of every core's address cache for each page. An
// export is short: freed memory stays for the next page, and only blocks of 32 MiB and more
// get mappings of their own. Process-wide, so set where the export starts, not for every run.
void KeepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

Result<void> RunExport(client::Client& client, std::string_view database_id,
                       std::shared_ptr<const ExportLayout> layout, const PageOutput& output,
                       ExportedPages& pages) {
  std::deque<PageBatch>& batches = pages.batches;
  // A query the service ends early goes on in passes by creation time; between passes the
  // lanes are idle, so the rows seen so far can be told to them.
  QueryWindows windows(json::object{{"page_size", 100}});
  const std::string path = client::QueryPath(client, database_id);
  Lanes lanes(windows);
  if (auto started = lanes.Start(layout->columns, output.streamed); !started) return started;
  if (output.beside) lanes.Beside(output.beside);
  auto step = [&](const std::string& cursor) -> Result<client::CursorFields> {
    if (lanes.failed()) return client::CursorFields{};  // the batch says why
    json::object& body = windows.body();
    if (!cursor.empty()) body["start_cursor"] = cursor;
    auto reply = FetchPage(client, path, body);
    if (!reply) return Wrap("query database", reply.error());
    auto fields = ReadCursorFields(*reply);
    if (!fields) return Wrap("query database", fields.error());
    if (client::ProgressObserver* progress = client.progress()) progress->Add(1);
    PageBatch& batch = batches.emplace_back(layout, batches.size());
    lanes.Reduce(batch, std::move(*reply));
    return fields;
  };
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
      pages.rows += batch.results;
      if (output.warn)
        for (const std::string& note : batch.notes) output.warn(note);
      if (incomplete) windows.Record(batch.stamps);
      batch.stamps = {};
    }
    auto more = windows.Next(incomplete);
    if (!more) return Wrap("query database", more.error());
    if (!*more) break;
  }
  // The threads end while the last pages are written and the file finished: their exits
  // overlap its writes and syncs rather than follow them.
  lanes.Stop();
  return {};
}

}  // namespace quillet::exporting
