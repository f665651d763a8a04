#include "export/lanes.h"

#include <algorithm>
#include <boost/json.hpp>
#include <thread>
#include <utility>

#include "client/error_decode.h"
#include "export/query_page.h"
#include "export/rows.h"

namespace quillet::exporting {

namespace json = boost::json;

struct Lanes::Lane {
  explicit Lane(const std::vector<std::string>& columns) : reducer(columns) {}
  PageArena arena{16 << 20};  // room for the tree of a 2 MB page without the heap
  RowReducer reducer;
  std::size_t text_size = 0;  // of the lane's page before: the next is much alike
};

Lanes::Lanes(const QueryWindows& windows) : windows_(windows) {}

Lanes::~Lanes() = default;

// Decoding and reducing a page takes two to three times as long as receiving and skimming
// it, and lanes that write are at times held up by a write waiting for the disk: five keep
// up with one connection, and their pages in flight stay within the memory of a few pages.
// One processor stays with the main thread.
Result<void> Lanes::Start(const std::vector<std::string>& columns, BatchWriter writer) {
  writer_ = std::move(writer);
  const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
  const unsigned wanted = std::min(5u, processors - 1);
  return pipeline_.Start(wanted, [&columns] { return std::make_unique<Lane>(columns); });
}

void Lanes::Reduce(PageBatch& batch, std::string reply) {
  std::function<void()> write;
  // Pages are written in page order, and nothing after a page that failed, so the output
  // is a prefix of the export.
  if (writer_) write = [this, &batch] { Write(batch); };
  pipeline_.Submit(
      batch.index,
      [this, &batch, reply = std::move(reply)](Lane& lane) mutable {
        // Nothing thrown leaves the page: it becomes its error.
        try {
          // Room for a page's text at once spares copying it over as it grows.
          if (lane.text_size > 0) batch.text.Reserve(lane.text_size + lane.text_size / 8);
          batch.decoded = ReducePage(lane, batch, reply, windows_);
          lane.text_size = batch.text.text().size();
        } catch (const std::exception& e) {
          batch.decoded = Fail(e.what());
        }
        if (!batch.decoded) failed_ = true;
      },
      std::move(write));
}

// Rows seen in an earlier pass are left out; the ones kept are stamped for the next.
Result<void> Lanes::ReducePage(Lane& lane, PageBatch& batch, std::string& reply,
                               const QueryWindows& windows) {
  // Whether the row is new to this export; either way it is stamped for the next pass.
  auto keep = [&](const RowStamp& stamp) {
    const bool seen = !stamp.id.empty() && windows.SeenBefore(stamp.id);
    batch.stamps.Add(seen ? std::string_view() : stamp.id, stamp.created_time);
    if (!seen) ++batch.results;
    return !seen;
  };
  auto page = DecodeQueryPage(reply, lane.arena.Fresh(), batch.notes);
  // The text is not needed once decoded: large pages in flight on every lane add up.
  std::string().swap(reply);
  if (!page) return std::unexpected(page.error());
  batch.incomplete = IsIncomplete(*page);
  const json::value* results = page->if_contains("results");
  if (results == nullptr || !results->is_array()) return {};
  const bool typed = batch.text.format() == ExportFormat::kNdjson;
  for (const auto& el : results->get_array()) {
    if (!keep(StampOf(el))) continue;
    if (typed) {
      if (auto added = batch.text.AddTyped(el); !added) return added;
    } else if (auto row = lane.reducer.Reduce(el)) {
      batch.text.Add(*row);
    }
  }
  return {};
}

// Called by one lane at a time, in page order.
void Lanes::Write(PageBatch& batch) {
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

}  // namespace quillet::exporting
