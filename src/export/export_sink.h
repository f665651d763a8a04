#pragma once
// Where an export's pages go once the lanes have made their text: one sink per form, writing to
// one target (a file, standard output, or a text made whole for a last step).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "export/export_run.h"
#include "export/export_text.h"

namespace quillet::exporting {

// The bytes of an export, in order. `Streams()`: the table forms' pages may go as they come (a
// file, which appears whole or not at all); otherwise nothing is written before the last page, so
// that a failure leaves only the error.
class ExportTarget {
 public:
  virtual ~ExportTarget() = default;
  virtual bool Streams() const = 0;
  virtual Result<void> Write(std::string_view chunk) = 0;
  // After the last byte: the file kept, the text shown. Its errors come as the user is to
  // read them (Write's are wrapped by the sink).
  virtual Result<void> Close() = 0;
};

class ExportSink {
 public:
  explicit ExportSink(ExportTarget& target) : target_(target) {}
  virtual ~ExportSink() = default;
  // How RunExport hands this sink the pages. The sink must outlive the run.
  virtual PageOutput Pages() = 0;
  // After the last page: the rest written and the target closed.
  virtual Result<void> Finish(const ExportedPages& pages) = 0;

 protected:
  ExportTarget& target_;
};

// CSV, Markdown and JSON: a header, the pages' rows, a closing text (ExportWriter).
class TableFormSink : public ExportSink {
 public:
  TableFormSink(ExportFormat format, std::vector<std::string> columns, bool safe_csv,
                ExportTarget& target);
  PageOutput Pages() override;
  Result<void> Finish(const ExportedPages& pages) override;

 private:
  ExportWriter writer_;
};

class CsvSink : public TableFormSink {
 public:
  // `safe_csv`: cells a spreadsheet would run as a formula start with "'".
  CsvSink(std::vector<std::string> columns, bool safe_csv, ExportTarget& target)
      : TableFormSink(ExportFormat::kCsv, std::move(columns), safe_csv, target) {}
};

class MarkdownSink : public TableFormSink {
 public:
  MarkdownSink(std::vector<std::string> columns, ExportTarget& target)
      : TableFormSink(ExportFormat::kMarkdown, std::move(columns), false, target) {}
};

class JsonSink : public TableFormSink {
 public:
  JsonSink(std::vector<std::string> columns, ExportTarget& target)
      : TableFormSink(ExportFormat::kJson, std::move(columns), false, target) {}
};

// One typed row a line, written by the lanes in page order as the pages are done; through
// `filter` line by line when given (--jq), its results after each other.
class NdjsonSink : public ExportSink {
 public:
  using LineFilter = std::function<Result<void>(std::string_view line, std::string& out)>;
  NdjsonSink(ExportTarget& target, LineFilter filter = {});
  PageOutput Pages() override;
  Result<void> Finish(const ExportedPages& pages) override;

 private:
  LineFilter filter_;
};

}  // namespace quillet::exporting
