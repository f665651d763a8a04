#pragma once
// The export forms. Rows are formatted as they are reduced, so an export holds its
// own text, never the replies it came from.
#include <boost/json/value.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "export/rows.h"

namespace quillet::exporting {

// kNdjson: one object per row, typed values (see AppendTypedValue), written page by page.
enum class ExportFormat { kCsv, kJson, kMarkdown, kNdjson };

// "json", "md"/"markdown", "ndjson"/"jsonl" exactly; anything else is CSV.
ExportFormat ParseExportFormat(std::string_view text);

// How an export's rows are laid out: made once for the export and shared by its batches,
// so that a page costs no copy of the columns.
struct ExportLayout {
  // `safe_csv`: CSV cells a spreadsheet would run as a formula start with "'".
  ExportLayout(ExportFormat format, std::vector<std::string> columns, bool safe_csv = false);

  ExportFormat format;
  bool safe_csv;
  std::vector<std::string> columns;
  std::vector<std::size_t> json_order;  // member order of a JSON row: keys in byte order
  // NDJSON: each member's quoted key and colon, in byte order of the keys, with the column
  // it reads (kRowId/kRowUrl: the row's own), so that no row is built as an object.
  struct TypedMember {
    std::string key_text;
    std::size_t column;
  };
  std::vector<TypedMember> typed_order;
  std::vector<std::pair<std::string, std::size_t>> column_index;  // by name, for lookups
};

// The rows of one batch (a page of results) as export text. Batches are formatted apart,
// possibly on other threads, and joined in order by WriteExport.
class ExportText {
 public:
  explicit ExportText(std::shared_ptr<const ExportLayout> layout);
  // A batch with a layout of its own.
  ExportText(ExportFormat format, const std::vector<std::string>& columns, bool safe_csv = false);
  void Add(const Row& row);
  // NDJSON: one element of `results` as a line of typed values, with its "id" and "url"
  // (nothing for an element that is no object). Fails, adding nothing, for a number that
  // has no JSON form.
  Result<void> AddTyped(const boost::json::value& page);
  ExportFormat format() const { return layout_->format; }
  std::size_t rows() const { return rows_; }
  const std::string& text() const { return text_; }
  // Room for this many bytes of text, so that it grows in one step.
  void Reserve(std::size_t bytes) { text_.reserve(bytes); }
  // Frees the text once it has been written; rows() stays.
  void Release() { std::string().swap(text_); }

 private:
  void AddCsv(const Row& row);
  void AddMarkdown(const Row& row);
  void AddJson(const Row& row);
  Result<void> AddTypedRow(const boost::json::value* page);

  std::shared_ptr<const ExportLayout> layout_;
  std::size_t rows_ = 0;
  std::string text_;
};

// The typed row of one page object as the NDJSON export writes it (see AppendTypedValue),
// without its line feed, for a database with these columns; empty for a value that is no
// object. Fails for a number that has no JSON form.
Result<std::string> TypedRow(const boost::json::value& page,
                             const std::vector<std::string>& columns);

using ChunkSink = std::function<Result<void>(std::string_view chunk)>;

// The export written as its batches come, in order: the header with the first, the closing
// text at the end. Handed to the sink in pieces of a size that suits pipes and files; the
// first failing call ends it with its error.
class ExportWriter {
 public:
  ExportWriter(ExportFormat format, const std::vector<std::string>& columns, ChunkSink sink,
               bool safe_csv = false);
  Result<void> Batch(const ExportText& batch);
  Result<void> Finish();

 private:
  Result<void> Write(std::string_view text);
  ExportFormat format_;
  ChunkSink sink_;
  std::string head_;  // what goes before the next batch's rows
  bool any_ = false;
};

// The whole export: the header, every batch in order, the closing text. Handed to `sink` in
// pieces of a size that suits pipes and files; the first failing call ends it with its error.
Result<void> WriteExport(ExportFormat format, const std::vector<std::string>& columns,
                         const std::vector<const ExportText*>& batches, const ChunkSink& sink,
                         bool safe_csv = false);

// CSV field rule: quoted when it holds a comma, a double quote or a line feed.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace quillet::exporting
