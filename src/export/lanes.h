#pragma once
// The export's worker threads: they decode and reduce the pages the main thread fetches,
// each with its own arena and row reducer, and for the streamed form write them too.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "export/export_text.h"
#include "export/ordered_pipeline.h"
#include "export/query_windows.h"

namespace quillet::exporting {

// One page of results on its way to export text.
struct PageBatch {
  PageBatch(std::shared_ptr<const ExportLayout> layout, std::size_t index)
      : text(std::move(layout)), index(index) {}
  ExportText text;
  std::size_t index;        // place among the pages of every pass
  std::size_t results = 0;  // elements of `results`, rows or not, not seen in a pass before
  Result<void> decoded;
  Result<void> written;            // streamed forms only
  bool incomplete = false;         // the service ended the query early with this page
  PassStamps stamps;               // its rows as later passes need them
  std::vector<std::string> notes;  // what the user is told of the page (DecodeQueryPage)
};

// Writes a streamed page's text where it goes; called in page order, one page at a time.
using BatchWriter = std::function<Result<void>(const PageBatch&)>;

// The export's pages through an OrderedPipeline: the lanes decode and format each page, the
// streamed form writes them too, in page order (and nothing after a page that failed).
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
  // Runs `task`, which must not throw, beside the lanes (OrderedPipeline::Beside).
  void Beside(std::function<void()> task) { pipeline_.Beside(std::move(task)); }
  // Waits for every page and side task handed out to be done.
  void Finish() { pipeline_.Finish(); }
  // Lets the threads end once their tasks are done, all at once; nothing is handed out after.
  void Stop() { pipeline_.Stop(); }
  // Whether a page has turned out malformed: fetching more would be wasted.
  bool failed() const { return failed_; }

 private:
  struct Lane;
  static Result<void> ReducePage(Lane& lane, PageBatch& batch, std::string& reply,
                                 const QueryWindows& windows);
  void Write(PageBatch& batch);

  const QueryWindows& windows_;
  BatchWriter writer_;
  std::atomic<bool> failed_{false};
  bool stopped_ = false;            // read and set only by the lane writing
  OrderedPipeline<Lane> pipeline_;  // last: its threads use what comes before
};

}  // namespace quillet::exporting
