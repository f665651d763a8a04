#pragma once
// The export's pass loop: the main thread fetches each page of a database query and reads its
// cursor fields from the reply's text, while the lanes decode and format the pages. A query
// the service cuts short goes on in passes by creation time (QueryWindows).
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "core/error.h"
#include "export/export_text.h"
#include "export/lanes.h"

namespace quillet::exporting {

// Where the pages' texts go, in page order.
struct PageOutput {
  // Each page written on a lane as soon as it and those before it are done; its text is
  // dropped after. Without it the texts are kept (ExportedPages::Texts).
  BatchWriter streamed;
  // Told, on the calling thread and in page order, what the user should know of a page's rows.
  std::function<void(std::string_view note)> warn;
  // Run beside the first pages on a thread of its own (e.g. the replaced file's cache dropped).
  std::function<void()> beside;
};

struct ExportedPages {
  std::size_t rows = 0;  // rows written, across every pass
  std::deque<PageBatch> batches;
  // The kept texts in page order (none that were written as they came).
  std::vector<const ExportText*> Texts() const;
};

// Sets the process's allocator up for the export: pages of a few hundred kilobytes come and
// go all run long, and the system's default of mapping each anew (and giving it back) costs
// page faults on every page. Called once, before the lanes start.
void KeepFreedMemory();

// Fetches every row of the database with `client` and hands the pages to `output`. The
// client's progress line, when it has one, counts the pages.
Result<void> RunExport(client::Client& client, std::string_view database_id,
                       std::shared_ptr<const ExportLayout> layout, const PageOutput& output,
                       ExportedPages& pages);

}  // namespace quillet::exporting
