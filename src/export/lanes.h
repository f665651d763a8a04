#pragma once
// The export's worker threads: they decode and reduce the pages the main thread fetches,
// each with its own arena and row reducer, and for the streamed form write them too.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/export_text.h"
#include "export/query_windows.h"
#include "core/error.h"
#include "export/background_worker.h"

namespace quillet::exporting {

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
  std::vector<std::string> notes;  // what the user is told of the page (DecodeQueryPage)
};

// Writes a streamed page's text where it goes; called in page order, one page at a time.
using BatchWriter = std::function<Result<void>(const PageBatch&)>;

// Each page goes to a lane that is free, so a lane the system holds up (a busy processor, a
// write waiting for the disk) delays only its own page; of the free lanes, the one that went
// idle last, whose processor is the likeliest awake. A streamed page that is not next is
// parked, and the lane that writes the page before writes it (WriteInOrder): no lane waits
// for another. No page is handed out more than a
// few ahead of the first unfinished one, so memory stays that of a few pages whatever the
// export's size.
class Lanes {
 public:
  explicit Lanes(const QueryWindows& windows);
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;
  ~Lanes();

  // With `writer`, each page is written as soon as it and the pages before it are reduced,
  // and its text is then let go. A thread the system refuses leaves the lanes made so far
  // to do the work; with none, the export fails with the reason.
  Result<void> Start(const std::vector<std::string>& columns, BatchWriter writer = {});
  // Hands `batch` (pages come in index order from 0 in each export) to a free lane, once
  // there is one.
  void Reduce(PageBatch& batch, std::string reply);
  // Runs `task`, which must not throw, on a thread of its own, so that no page waits for
  // it; on a lane if the system refuses the thread.
  void Beside(std::function<void()> task);
  // Waits for every page and side task handed out to be done.
  void Finish();
  // Lets the threads end once their tasks are done, all at once; nothing is handed out after.
  void Stop();
  // Whether a page has turned out malformed: fetching more would be wasted.
  bool failed() const { return failed_; }
  // The pages before this index are done.
  std::size_t Finished();

 private:
  struct Lane;
  // A page's work, or a side task (`page` then kNoPage).
  struct Task {
    std::function<void(Lane&)> run;
    std::size_t page;
  };
  static constexpr std::size_t kNoPage = static_cast<std::size_t>(-1);

  void Run(Lane& lane);
  void HandOut(Task task);
  void MarkDone(std::size_t page);
  void RethrowFailure();
  // How far past the first unfinished page one may be handed out: a page held up lets this
  // many after it be done meanwhile, and no more.
  std::size_t Window() const { return 2 * threads_.size(); }
  static Result<void> ReducePage(Lane& lane, PageBatch& batch, const std::string& reply,
                                 const QueryWindows& windows);
  void WriteInOrder(PageBatch& batch);
  void Write(PageBatch& batch);

  const QueryWindows& windows_;
  BatchWriter writer_;
  std::atomic<bool> failed_{false};

  std::mutex mutex_;                 // guards the lanes' tasks and what follows
  std::condition_variable room_;     // the main thread waits here for a lane, or the end
  std::vector<Lane*> idle_;          // lanes waiting for a task, the last to finish last
  std::size_t finished_ = 0;         // pages before this are done
  std::deque<bool> done_;            // of the pages from `finished_` on
  std::exception_ptr failure_;       // thrown out of a task, for the main thread
  bool stopping_ = false;

  std::mutex order_mutex_;
  std::map<std::size_t, PageBatch*> parked_;  // reduced, waiting for the pages before
  std::size_t next_write_ = 0;
  bool writing_ = false;  // a lane is writing pages
  bool stopped_ = false;  // read and set only by the lane writing

  std::vector<std::unique_ptr<Lane>> lanes_;
  std::vector<std::thread> threads_;
  std::unique_ptr<BackgroundWorker> side_;
};

}  // namespace quillet::exporting
