#include "commands/db/export_format.h"

#include <algorithm>
#include <numeric>

#include "render/json.h"

namespace quillet::commands {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kRowId = static_cast<std::size_t>(-1);

std::string_view CellText(const Row& row, std::size_t i) {
  return row.cells[i] ? std::string_view(*row.cells[i]) : std::string_view();
}

// A Markdown table cell: bars escaped, and line breaks written as <br>, since a raw one
// would end the table's row.
void AppendEscapedBars(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "<br>";
      continue;
    }
    if (c == '|') out += '\\';
    out += c;
  }
}

// What a spreadsheet would take for a formula in a CSV cell (=, +, -, @, tab, CR first).
bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void AppendCsvCell(std::string& out, std::string_view text, bool safe_csv) {
  if (safe_csv && LooksLikeFormula(text)) {
    AppendCsvField(out, "'" + std::string(text));
  } else {
    AppendCsvField(out, text);
  }
}

}  // namespace

ExportFormat ParseExportFormat(std::string_view text) {
  if (text == "json") return ExportFormat::kJson;
  if (text == "md" || text == "markdown") return ExportFormat::kMarkdown;
  return ExportFormat::kCsv;
}

ExportText::ExportText(ExportFormat format, const std::vector<std::string>& columns,
                       bool safe_csv)
    : format_(format), safe_csv_(safe_csv), columns_(columns) {
  if (format_ != ExportFormat::kJson) return;
  // Keys in byte order, as the JSON printer sorts them: every column, plus "id" when no
  // column has that name.
  json_order_.resize(columns.size());
  std::iota(json_order_.begin(), json_order_.end(), 0);
  if (std::find(columns.begin(), columns.end(), "id") == columns.end())
    json_order_.push_back(kRowId);
  auto key = [&](std::size_t i) -> std::string_view {
    return i == kRowId ? std::string_view("id") : std::string_view(columns[i]);
  };
  std::sort(json_order_.begin(), json_order_.end(),
            [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
}

void ExportText::Add(const Row& row) {
  switch (format_) {
    case ExportFormat::kCsv:
      AddCsv(row);
      break;
    case ExportFormat::kMarkdown:
      AddMarkdown(row);
      break;
    case ExportFormat::kJson:
      AddJson(row);
      break;
  }
  ++rows_;
}

void ExportText::AddCsv(const Row& row) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) text_ += ',';
    AppendCsvCell(text_, CellText(row, i), safe_csv_);
  }
  text_ += '\n';
}

void ExportText::AddMarkdown(const Row& row) {
  text_ += '|';
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    text_ += ' ';
    AppendEscapedBars(text_, CellText(row, i));
    text_ += " |";
  }
  text_ += '\n';
}

// The same text the JSON printer gives for an array of string-valued objects (sorted keys,
// two-space indent), written row by row instead of built as one value. Rows are separated
// by ",\n"; the brackets and the separators between batches are WriteExport's.
void ExportText::AddJson(const Row& row) {
  text_ += rows_ == 0 ? "  {" : ",\n  {";
  bool first = true;
  for (std::size_t i : json_order_) {
    std::string_view value;
    if (i == kRowId) {
      value = row.id;
    } else if (row.cells[i]) {
      value = *row.cells[i];
    } else if (columns_[i] == "id") {
      value = row.id;  // a row without its own "id" property keeps the row's ID
    } else {
      continue;
    }
    text_ += first ? "\n    " : ",\n    ";
    first = false;
    render::AppendQuoted(text_, i == kRowId ? std::string_view("id") : columns_[i]);
    text_ += ": ";
    render::AppendQuoted(text_, value);
  }
  text_ += "\n  }";
}

ExportWriter::ExportWriter(ExportFormat format, const std::vector<std::string>& columns,
                           ChunkSink sink, bool safe_csv)
    : format_(format), sink_(std::move(sink)) {
  if (format == ExportFormat::kCsv) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) head_ += ',';
      AppendCsvCell(head_, columns[i], safe_csv);
    }
    head_ += '\n';
  } else if (format == ExportFormat::kMarkdown) {
    head_ += '|';
    for (const auto& c : columns) {
      head_ += ' ';
      AppendEscapedBars(head_, c);
      head_ += " |";
    }
    head_ += "\n|";
    for (std::size_t i = 0; i < columns.size(); ++i) head_ += " --- |";
    head_ += '\n';
  }
}

Result<void> ExportWriter::Write(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += kChunk)
    if (auto r = sink_(text.substr(at, kChunk)); !r) return r;
  return {};
}

Result<void> ExportWriter::Batch(const ExportText& batch) {
  if (batch.rows() == 0) return {};
  if (format_ == ExportFormat::kJson) head_ += any_ ? ",\n" : "[\n";
  any_ = true;
  if (auto r = Write(head_); !r) return r;
  head_.clear();
  return Write(batch.text());
}

Result<void> ExportWriter::Finish() {
  if (format_ == ExportFormat::kJson) head_ += any_ ? "\n]\n" : "null\n";
  auto r = Write(head_);
  head_.clear();
  return r;
}

Result<void> WriteExport(ExportFormat format, const std::vector<std::string>& columns,
                         const std::vector<const ExportText*>& batches, const ChunkSink& sink,
                         bool safe_csv) {
  ExportWriter writer(format, columns, sink, safe_csv);
  for (const ExportText* batch : batches)
    if (auto r = writer.Batch(*batch); !r) return r;
  return writer.Finish();
}

void AppendCsvField(std::string& out, std::string_view text) {
  // One pass over the bytes; most cells need no quotes.
  const bool quoted = std::any_of(text.begin(), text.end(),
                                  [](char c) { return c == ',' || c == '"' || c == '\n'; });
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace quillet::commands
