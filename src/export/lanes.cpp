#include "export/lanes.h"

#include <algorithm>
#include <boost/json.hpp>
#include <system_error>
#include <utility>

#include "client/error_decode.h"
#include "export/query_page.h"
#include "export/rows.h"
#include "export/typed_page.h"

namespace quillet::exporting {

namespace json = boost::json;

struct Lanes::Lane {
  explicit Lane(const std::vector<std::string>& columns) : reducer(columns) {}
  PageArena arena;
  RowReducer reducer;
  TypedPageReader typed;      // NDJSON
  std::size_t text_size = 0;  // of the lane's page before: the next is much alike
  std::condition_variable wake;  // with the lanes' mutex
  Task task;                     // handed over, not yet taken
};

Lanes::Lanes(const QueryWindows& windows) : windows_(windows) {}

Lanes::~Lanes() {
  Stop();
  for (auto& thread : threads_) thread.join();
}

// Decoding and reducing a page takes two to three times as long as receiving and skimming
// it: three lanes keep up with one connection. Lanes that also write (the streamed form)
// are at times held up by a write waiting for the disk, and a fourth keeps pages from
// waiting for them; their simdjson pages are small, while the table forms' Boost.JSON pages
// take several times their reply's size, so these keep to three. One processor stays with
// the main thread.
Result<void> Lanes::Start(const std::vector<std::string>& columns, BatchWriter writer) {
  writer_ = std::move(writer);
  const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
  const unsigned wanted = std::min(writer_ ? 4u : 3u, processors - 1);
  for (unsigned i = 0; i < wanted; ++i) {
    lanes_.push_back(std::make_unique<Lane>(columns));
    try {
      threads_.emplace_back([this, lane = lanes_.back().get()] { Run(*lane); });
    } catch (const std::system_error& e) {
      lanes_.pop_back();
      if (threads_.empty()) return Fail(std::string("start worker: ") + e.what());
      break;
    }
  }
  return {};
}

void Lanes::Run(Lane& lane) {
  std::unique_lock lock(mutex_);
  for (;;) {
    idle_.push_back(&lane);
    room_.notify_one();
    lane.wake.wait(lock, [&] { return lane.task.run || stopping_; });
    if (!lane.task.run) return;
    Task task = std::exchange(lane.task, Task{});
    lock.unlock();
    try {
      task.run(lane);
    } catch (...) {
      failed_ = true;
      lock.lock();
      if (!failure_) failure_ = std::current_exception();
      lock.unlock();
    }
    task.run = nullptr;  // what the task holds is released before it counts as done
    lock.lock();
    if (task.page != kNoPage) MarkDone(task.page);
  }
}

void Lanes::MarkDone(std::size_t page) {
  const std::size_t at = page - finished_;
  if (done_.size() <= at) done_.resize(at + 1, false);
  done_[at] = true;
  while (!done_.empty() && done_.front()) {
    done_.pop_front();
    ++finished_;
  }
}

void Lanes::RethrowFailure() {
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

// The lane that went idle last takes the task: its processor is the likeliest to be awake
// and its caches warm.
void Lanes::HandOut(Task task) {
  Lane* lane = nullptr;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] {
      return failure_ ||
             (!idle_.empty() && (task.page == kNoPage || task.page < finished_ + Window()));
    });
    RethrowFailure();
    lane = idle_.back();
    idle_.pop_back();
    lane->task = std::move(task);
  }
  lane->wake.notify_one();
}

void Lanes::Reduce(PageBatch& batch, std::string reply) {
  HandOut({[this, &batch, reply = std::move(reply)](Lane& lane) {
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
           if (writer_) WriteInOrder(batch);
         },
         batch.index});
}

void Lanes::Beside(std::function<void()> task) {
  if (!side_) {
    try {
      side_ = std::make_unique<BackgroundWorker>();
    } catch (const std::system_error&) {
      HandOut({[task = std::move(task)](Lane&) { task(); }, kNoPage});
      return;
    }
  }
  side_->Hand(std::move(task));
}

void Lanes::Finish() {
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return idle_.size() == threads_.size(); });
    RethrowFailure();
  }
  if (side_) side_->Wait();
}

void Lanes::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (auto& lane : lanes_) lane->wake.notify_one();
  if (side_) side_->Stop();
}

std::size_t Lanes::Finished() {
  std::lock_guard lock(mutex_);
  return finished_;
}

// Rows seen in an earlier pass are left out; the ones kept are stamped for the next.
Result<void> Lanes::ReducePage(Lane& lane, PageBatch& batch, const std::string& reply,
                               const QueryWindows& windows) {
  // Whether the row is new to this export; either way it is stamped for the next pass.
  auto keep = [&](const RowStamp& stamp) {
    const bool seen = !stamp.id.empty() && windows.SeenBefore(stamp.id);
    batch.stamps.Add(seen ? std::string_view() : stamp.id, stamp.created_time);
    if (!seen) ++batch.results;
    return !seen;
  };
  if (batch.text.format() == ExportFormat::kNdjson) {
    auto incomplete = lane.typed.Read(reply, lane.arena, batch.text, keep, batch.notes);
    if (!incomplete) return std::unexpected(incomplete.error());
    batch.incomplete = *incomplete;
    return {};
  }
  auto page = DecodeQueryPage(reply, lane.arena.Fresh(), batch.notes);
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
void Lanes::WriteInOrder(PageBatch& batch) {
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
