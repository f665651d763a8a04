/*
 * Turns finished pages into bytes on one target: Pages supplies the callback for the run, and
 * Finish writes what is left and closes the target. Table forms go through writer_, either page by
 * page or all in Finish, as Streams() decides. NDJSON goes page by page whatever Streams() says,
 * having no header or closing text.
 */
#include "export/export_sink.h"

#include <utility>

namespace quillet::exporting {

// writer_ keeps a callback holding this, so the sink must stay at its address.
TableFormSink::TableFormSink(ExportFormat format, std::vector<std::string> columns, bool safe_csv,
                             ExportTarget& target)
    : ExportSink(target),
      writer_(
          format, columns, [this](std::string_view chunk) { return target_.Write(chunk); },
          safe_csv) {}

PageOutput TableFormSink::Pages() {
  PageOutput output;
  // Written by the lanes, in page order, as the pages are done: the main thread only fetches.
  if (target_.Streams())
    output.streamed = [this](const PageBatch& batch) -> Result<void> {
      if (auto r = writer_.Batch(batch.text); !r) return Wrap("write output", r.error());
      return {};
    };
  return output;
}

Result<void> TableFormSink::Finish(const ExportedPages& pages) {
  // Pages the lanes wrote have no text left: only those kept are written here.
  if (!target_.Streams()) {
    for (const ExportText* text : pages.Texts())
      if (auto r = writer_.Batch(*text); !r) return Wrap("write output", r.error());
  }
  if (auto finished = writer_.Finish(); !finished) return Wrap("write output", finished.error());
  return target_.Close();
}

NdjsonSink::NdjsonSink(ExportTarget& target, LineFilter filter)
    : ExportSink(target), filter_(std::move(filter)) {}

PageOutput NdjsonSink::Pages() {
  PageOutput output;
  output.streamed = [this](const PageBatch& batch) -> Result<void> {
    std::string filtered;
    Result<void> ran;
    std::string_view text = batch.text.text();
    if (filter_) {
      for (std::size_t at = 0; at < text.size() && ran;) {
        // Relies on each row ending in a line feed, which the filter doesn't see: for "{}\n{}\n",
        // end is 2, then 5, and at stops at 6.
        const std::size_t end = text.find('\n', at);
        ran = filter_(text.substr(at, end - at), filtered);
        at = end + 1;
      }
      text = filtered;
    }
    // When a line fails, the results of the lines before it are still written, then its error is
    // returned.
    if (auto written = target_.Write(text); !written) return Wrap("write output", written.error());
    return ran;
  };
  return output;
}

Result<void> NdjsonSink::Finish(const ExportedPages&) { return target_.Close(); }

}  // namespace quillet::exporting
