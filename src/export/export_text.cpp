#include "export/export_text.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "export/json_reader.h"
#include "export/typed_value.h"
#include "render/json.h"
#include "util/json_members.h"

namespace quillet::exporting {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kRowId = static_cast<std::size_t>(-1);
constexpr std::size_t kRowUrl = static_cast<std::size_t>(-2);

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
  if (text == "ndjson" || text == "jsonl") return ExportFormat::kNdjson;
  return ExportFormat::kCsv;
}

ExportLayout::ExportLayout(ExportFormat format, std::vector<std::string> columns_in, bool safe_csv)
    : format(format), safe_csv(safe_csv), columns(std::move(columns_in)) {
  if (format == ExportFormat::kNdjson) {
    // As in the JSON form, a column named "id" or "url" keeps its place.
    std::vector<std::pair<std::string_view, std::size_t>> keys;
    for (std::size_t i = 0; i < columns.size(); ++i) keys.emplace_back(columns[i], i);
    for (auto [key, own] : {std::pair{std::string_view("id"), kRowId}, {"url", kRowUrl}})
      if (std::find(columns.begin(), columns.end(), key) == columns.end())
        keys.emplace_back(key, own);
    std::sort(keys.begin(), keys.end());
    for (const auto& [key, column] : keys) {
      std::string text;
      render::AppendQuoted(text, key);
      text += ':';
      typed_order.push_back({std::move(text), column});
      if (column < columns.size()) column_index.emplace_back(key, column);
    }
    return;
  }
  if (format != ExportFormat::kJson) return;
  // Keys in byte order, as the JSON printer sorts them: every column, plus "id" when no
  // column has that name.
  json_order.resize(columns.size());
  std::iota(json_order.begin(), json_order.end(), 0);
  if (std::find(columns.begin(), columns.end(), "id") == columns.end())
    json_order.push_back(kRowId);
  auto key = [&](std::size_t i) -> std::string_view {
    return i == kRowId ? std::string_view("id") : std::string_view(columns[i]);
  };
  std::sort(json_order.begin(), json_order.end(),
            [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
}

ExportText::ExportText(std::shared_ptr<const ExportLayout> layout) : layout_(std::move(layout)) {}

ExportText::ExportText(ExportFormat format, const std::vector<std::string>& columns, bool safe_csv)
    : ExportText(std::make_shared<const ExportLayout>(format, columns, safe_csv)) {}

void ExportText::Add(const Row& row) {
  switch (layout_->format) {
    case ExportFormat::kCsv: AddCsv(row); break;
    case ExportFormat::kMarkdown: AddMarkdown(row); break;
    case ExportFormat::kJson: AddJson(row); break;
    case ExportFormat::kNdjson: break;  // AddTyped
  }
  ++rows_;
}

Result<void> ExportText::AddTypedRow(const boost::json::value* page) {
  const ExportLayout& layout = *layout_;
  // Each property's value in its column's place, from one pass over the row's properties
  // (a repeated name keeps its last value, as a lookup would).
  const auto [id, url, props] = MembersOf<3>(
      page, {std::string_view("id"), std::string_view("url"), std::string_view("properties")});
  // Kept from row to row (a lane formats its rows one after another).
  thread_local std::vector<BoostReader::Value> values;
  values.assign(layout.columns.size(), {});
  // The rows of a reply hold their properties in one order: where the name in each place
  // was found for the row before is tried first.
  thread_local std::vector<std::size_t> found_at;
  const auto& index = layout.column_index;
  std::size_t place = 0;
  BoostReader::EachMember(props, [&](std::string_view name, const BoostReader::Value& value) {
    if (found_at.size() <= place) found_at.resize(place + 1, index.size());
    std::size_t at = found_at[place];
    if (at >= index.size() || index[at].first != name) {
      at = static_cast<std::size_t>(
          std::lower_bound(index.begin(), index.end(), name,
                           [](const auto& entry, std::string_view n) { return entry.first < n; }) -
          index.begin());
      found_at[place] = at;
    }
    for (; at < index.size() && index[at].first == name; ++at) values[index[at].second] = value;
    ++place;
  });
  const std::size_t before = text_.size();
  char separator = '{';
  for (const ExportLayout::TypedMember& member : layout.typed_order) {
    text_ += separator;
    separator = ',';
    text_ += member.key_text;
    if (member.column == kRowId || member.column == kRowUrl) {
      const auto& v = member.column == kRowId ? id : url;
      if (BoostReader::IsString(v))
        render::AppendQuoted(text_, BoostReader::String(v));
      else
        text_ += "null";
      continue;
    }
    const auto& prop = values[member.column];
    if (!prop) {
      text_ += "null";
    } else if (!AppendTypedValue(text_, *prop)) {
      text_.resize(before);
      return Fail("row " + std::string(BoostReader::String(id)) + ": property \"" +
                  layout.columns[member.column] +
                  "\" holds a number beyond the range of JSON numbers");
    }
  }
  text_ += "}\n";
  ++rows_;
  return {};
}

Result<void> ExportText::AddTyped(const boost::json::value& page) {
  if (!page.is_object()) return {};
  return AddTypedRow(&page);
}

Result<std::string> TypedRow(const boost::json::value& page,
                             const std::vector<std::string>& columns) {
  ExportText text(ExportFormat::kNdjson, columns);
  if (auto added = text.AddTyped(page); !added) return std::unexpected(added.error());
  std::string line = text.text();
  if (!line.empty()) line.pop_back();
  return line;
}

void ExportText::AddCsv(const Row& row) {
  for (std::size_t i = 0; i < layout_->columns.size(); ++i) {
    if (i > 0) text_ += ',';
    AppendCsvCell(text_, CellText(row, i), layout_->safe_csv);
  }
  text_ += '\n';
}

void ExportText::AddMarkdown(const Row& row) {
  text_ += '|';
  for (std::size_t i = 0; i < layout_->columns.size(); ++i) {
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
  for (std::size_t i : layout_->json_order) {
    std::string_view value;
    if (i == kRowId) {
      value = row.id;
    } else if (row.cells[i]) {
      value = *row.cells[i];
    } else if (layout_->columns[i] == "id") {
      value = row.id;  // a row without its own "id" property keeps the row's ID
    } else {
      continue;
    }
    text_ += first ? "\n    " : ",\n    ";
    first = false;
    render::AppendQuoted(text_, i == kRowId ? std::string_view("id") : layout_->columns[i]);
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
  // memchr scans many bytes a step, where a loop over the bytes takes one: cells of long
  // text made a fifth of a wide export's work. Most cells need no quotes.
  const auto holds = [&text](char c) {
    return std::memchr(text.data(), c, text.size()) != nullptr;
  };
  if (text.empty() || !(holds(',') || holds('"') || holds('\n'))) {
    out += text;
    return;
  }
  out += '"';
  // Each run up to and including a quote, then the quote doubled.
  for (std::size_t at = 0;;) {
    const std::size_t quote = text.find('"', at);
    if (quote == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, quote + 1 - at));
    out += '"';
    at = quote + 1;
  }
  out += '"';
}

}  // namespace quillet::exporting
