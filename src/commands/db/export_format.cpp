#include "commands/db/export_format.h"

#include <algorithm>
#include <numeric>

#include "render/json.h"

namespace quillet::commands {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Collects text and passes it on in chunks; remembers the first failure.
class ChunkedOut {
 public:
  explicit ChunkedOut(const ChunkSink& sink) : sink_(sink) { buf_.reserve(kChunk + 4096); }
  std::string& buf() { return buf_; }
  Result<void> MaybeFlush() { return buf_.size() >= kChunk ? Flush() : Result<void>(); }
  Result<void> Flush() {
    if (buf_.empty()) return {};
    auto r = sink_(buf_);
    buf_.clear();
    return r;
  }

 private:
  const ChunkSink& sink_;
  std::string buf_;
};

std::string_view CellText(const Row& row, std::size_t i) {
  return row.cells[i] ? std::string_view(*row.cells[i]) : std::string_view();
}

void AppendEscapedBars(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
}

Result<void> WriteCsv(const std::vector<std::string>& columns, const std::vector<Row>& rows,
                      ChunkedOut& out) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out.buf() += ',';
    out.buf() += CsvField(columns[i]);
  }
  out.buf() += '\n';
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) out.buf() += ',';
      out.buf() += CsvField(CellText(row, i));
    }
    out.buf() += '\n';
    if (auto r = out.MaybeFlush(); !r) return r;
  }
  return {};
}

Result<void> WriteMarkdown(const std::vector<std::string>& columns,
                           const std::vector<Row>& rows, ChunkedOut& out) {
  out.buf() += '|';
  for (const auto& c : columns) {
    out.buf() += ' ';
    AppendEscapedBars(out.buf(), c);
    out.buf() += " |";
  }
  out.buf() += "\n|";
  for (std::size_t i = 0; i < columns.size(); ++i) out.buf() += " --- |";
  out.buf() += '\n';
  for (const auto& row : rows) {
    out.buf() += '|';
    for (std::size_t i = 0; i < columns.size(); ++i) {
      out.buf() += ' ';
      AppendEscapedBars(out.buf(), CellText(row, i));
      out.buf() += " |";
    }
    out.buf() += '\n';
    if (auto r = out.MaybeFlush(); !r) return r;
  }
  return {};
}

// The same text the JSON printer gives for an array of string-valued objects (sorted keys,
// two-space indent), written row by row instead of built as one value.
Result<void> WriteJson(const std::vector<std::string>& columns, const std::vector<Row>& rows,
                       ChunkedOut& out) {
  if (rows.empty()) {
    out.buf() += "null\n";
    return {};
  }
  constexpr std::size_t kRowId = static_cast<std::size_t>(-1);
  // Keys in byte order: every column, plus "id" when no column has that name.
  std::vector<std::size_t> order(columns.size());
  std::iota(order.begin(), order.end(), 0);
  if (std::find(columns.begin(), columns.end(), "id") == columns.end()) order.push_back(kRowId);
  auto key = [&](std::size_t i) -> std::string_view {
    return i == kRowId ? std::string_view("id") : std::string_view(columns[i]);
  };
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return key(a) < key(b); });

  out.buf() += "[\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    out.buf() += "  {";
    bool first = true;
    for (std::size_t i : order) {
      std::string_view value;
      if (i == kRowId) {
        value = row.id;
      } else if (row.cells[i]) {
        value = *row.cells[i];
      } else if (columns[i] == "id") {
        value = row.id;  // a row without its own "id" property keeps the row's ID
      } else {
        continue;
      }
      out.buf() += first ? "\n    " : ",\n    ";
      first = false;
      render::AppendQuoted(out.buf(), key(i));
      out.buf() += ": ";
      render::AppendQuoted(out.buf(), value);
    }
    out.buf() += "\n  }";
    out.buf() += r + 1 < rows.size() ? ",\n" : "\n";
    if (auto res = out.MaybeFlush(); !res) return res;
  }
  out.buf() += "]\n";
  return {};
}

}  // namespace

ExportFormat ParseExportFormat(std::string_view text) {
  if (text == "json") return ExportFormat::kJson;
  if (text == "md" || text == "markdown") return ExportFormat::kMarkdown;
  return ExportFormat::kCsv;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Result<void> WriteExport(ExportFormat format, const std::vector<std::string>& columns,
                         const std::vector<Row>& rows, const ChunkSink& sink) {
  ChunkedOut out(sink);
  Result<void> written;
  switch (format) {
    case ExportFormat::kCsv:
      written = WriteCsv(columns, rows, out);
      break;
    case ExportFormat::kJson:
      written = WriteJson(columns, rows, out);
      break;
    case ExportFormat::kMarkdown:
      written = WriteMarkdown(columns, rows, out);
      break;
  }
  if (!written) return written;
  return out.Flush();
}

}  // namespace quillet::commands
