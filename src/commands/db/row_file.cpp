/*
 * Turns the text of a row file into rows of name and text pairs. DetectRowFileForm picks a form
 * from the path and the content, and ParseRowFile hands the text to the reader for that form. The
 * JSON and NDJSON readers share ObjectRow, which gets each member's text through ValueText and
 * ScalarText; the CSV reader pairs cells with header names. Error messages grow on the way out,
 * the inner functions giving a fragment and the outer ones its place. The first failure drops the
 * rows read so far.
 */
#include "commands/db/row_file.h"

#include <boost/json.hpp>

#include "render/json.h"
#include "util/csv_reader.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

const char* KindName(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return "a number";
    case json::kind::string: return "a string";
    case json::kind::array: return "an array";
    case json::kind::object: return "an object";
  }
  return "a value";
}

// Syntax errors arrive through the error code, but the parser can still throw, for instance when
// memory runs out; both end as a failed Result.
Result<json::value> ParseJson(std::string_view text) {
  try {
    boost::system::error_code ec;
    json::value doc = json::parse(text, ec);
    if (ec) return Fail(ec.message());
    return doc;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

// A value that is no list item: a string, number, boolean or null.
Result<std::string> ScalarText(const json::value& v) {
  if (v.is_string()) return std::string(v.get_string());
  if (v.is_bool()) return std::string(v.get_bool() ? "true" : "false");
  if (v.is_null()) return std::string();
  if (v.is_number()) {
    std::string out;
    if (!render::AppendCompact(out, v)) return Fail("a number beyond the range of JSON numbers");
    return out;
  }
  // Only arrays and objects get this far. The fragment starts with its verb so that the caller can
  // put a subject before it: [["x"]] ends as "holds an item that is an array, not a string".
  return Fail(std::string("is ") + KindName(v));
}

// What a typed write takes for one value of any JSON type (see ParseRowFile).
Result<std::string> ValueText(const json::value& v) {
  if (v.is_array()) {
    std::string out;
    for (const json::value& item : v.get_array()) {
      auto text = ScalarText(item);
      if (!text) return Fail("holds an item that " + text.error().message() + ", not a string");
      // Null and "" items leave no separator behind: ["a", null, "b"] becomes "a, b", and [null]
      // becomes "".
      if (text->empty()) continue;
      if (!out.empty()) out += ", ";
      out += *text;
    }
    return out;
  }
  if (v.is_object()) {
    // A date range, as the typed export writes one.
    const json::object& range = v.get_object();
    const json::value* start = range.if_contains("start");
    const json::value* end = range.if_contains("end");
    // Compares the keys found with the object's size, so one further key is enough to refuse it:
    // start, end and a third member give 3 against 2.
    const bool only_dates =
        range.size() == static_cast<std::size_t>((start != nullptr) + (end != nullptr));
    if (!only_dates || start == nullptr || !start->is_string() ||
        (end != nullptr && !end->is_string() && !end->is_null()))
      return Fail("is an object, not a date range {\"start\", \"end\"}");
    std::string out(start->get_string());
    if (end != nullptr && end->is_string() && !end->get_string().empty())
      out += "/" + std::string(end->get_string());
    return out;
  }
  auto text = ScalarText(v);
  if (!text) return Fail(text.error().message());
  return text;
}

Result<RowItems> ObjectRow(const json::object& obj, const std::string& label) {
  RowItems items;
  for (const auto& kv : obj) {
    auto text = ValueText(kv.value());
    if (!text)
      return Fail(label + ": value of " + util::Quote(std::string_view(kv.key())) + " " +
                  text.error().message());
    items.emplace_back(std::string(kv.key()), std::move(*text));
  }
  return items;
}

Result<std::vector<RowItems>> ParseJsonRows(std::string_view text) {
  auto doc = ParseJson(text);
  if (!doc) return std::unexpected(doc.error());
  std::vector<RowItems> rows;
  if (doc->is_null()) return rows;
  if (!doc->is_array())
    return Fail(std::string("top level is ") + KindName(*doc) + ", not an array");
  rows.reserve(doc->get_array().size());
  std::size_t n = 0;
  for (const auto& el : doc->get_array()) {
    const std::string label = "row " + std::to_string(++n);
    if (el.is_null()) {
      rows.emplace_back();
      continue;
    }
    if (!el.is_object()) return Fail(label + " is " + KindName(el) + ", not an object");
    auto row = ObjectRow(el.get_object(), label);
    if (!row) return std::unexpected(row.error());
    rows.push_back(std::move(*row));
  }
  return rows;
}

Result<std::vector<RowItems>> ParseNdjsonRows(std::string_view text) {
  std::vector<RowItems> rows;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = util::TrimSpace(text.substr(start, end - start));
    // Steps over the newline. On a last line without one, end is the text's size, so start passes
    // it and the loop stops; a newline at the very end adds no extra line.
    start = end + 1;
    ++line_number;
    if (line.empty()) continue;
    const std::string label = "line " + std::to_string(line_number);
    auto doc = ParseJson(line);
    if (!doc) return Fail(label + ": " + doc.error().message());
    if (doc->is_null()) {
      rows.emplace_back();
      continue;
    }
    if (!doc->is_object()) return Fail(label + " is " + KindName(*doc) + ", not an object");
    auto row = ObjectRow(doc->get_object(), label);
    if (!row) return std::unexpected(row.error());
    rows.push_back(std::move(*row));
  }
  return rows;
}

Result<std::vector<RowItems>> ParseCsvRows(std::string_view text) {
  auto records = util::ReadCsv(text);
  if (!records) return std::unexpected(records.error());
  std::vector<RowItems> rows;
  // Without a header record, front() would be undefined and size() - 1 below would wrap around.
  if (records->empty()) return rows;
  const util::CsvRecord& header = records->front();
  for (std::size_t i = 0; i < header.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (header[i] == header[j])
        return Fail("the CSV header names " + util::Quote(header[i]) + " twice");
  rows.reserve(records->size() - 1);
  for (std::size_t r = 1; r < records->size(); ++r) {
    util::CsvRecord& record = (*records)[r];
    // Cells are paired with names by position, so a longer record would read past the header.
    // Record 0 is the header, which makes the first data record "row 1".
    if (record.size() > header.size())
      return Fail("row " + std::to_string(r) + " has " + std::to_string(record.size()) +
                  " cells, the header " + std::to_string(header.size()));
    RowItems items;
    items.reserve(record.size());
    for (std::size_t i = 0; i < record.size(); ++i)
      items.emplace_back(header[i], std::move(record[i]));
    rows.push_back(std::move(items));
  }
  return rows;
}

// `suffix` must be in lower case, as only the text is lowered. The size test comes first because
// the subtraction would wrap on a shorter text.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         util::ToLower(text.substr(text.size() - suffix.size())) == suffix;
}

}  // namespace

RowFileForm DetectRowFileForm(std::string_view path, std::string_view text) {
  const std::string_view start = util::TrimSpace(text);
  // Blank text gives '\0', which matches no bracket: a .json path still yields JSON, and a path
  // with no known extension yields CSV.
  const char first = start.empty() ? '\0' : start.front();
  if (EndsWithNoCase(path, ".csv")) return RowFileForm::kCsv;
  if (EndsWithNoCase(path, ".ndjson") || EndsWithNoCase(path, ".jsonl"))
    return RowFileForm::kNdjson;
  if (EndsWithNoCase(path, ".json")) {
    // NDJSON saved as .json: objects a line, which as one document do not parse.
    if (first != '{') return RowFileForm::kJson;
    // A single object does parse, so it stays JSON and ParseJsonRows then refuses its top level. A
    // malformed one goes to the NDJSON reader, whose error names the line.
    return ParseJson(text) ? RowFileForm::kJson : RowFileForm::kNdjson;
  }
  if (first == '[' || start == "null") return RowFileForm::kJson;
  if (first == '{') return RowFileForm::kNdjson;
  return RowFileForm::kCsv;
}

Result<std::vector<RowItems>> ParseRowFile(std::string_view text, RowFileForm form) {
  switch (form) {
    case RowFileForm::kJson: return ParseJsonRows(text);
    case RowFileForm::kNdjson: return ParseNdjsonRows(text);
    case RowFileForm::kCsv: return ParseCsvRows(text);
  }
  return ParseJsonRows(text);
}

std::string ExportedCellText(std::string_view type, std::string value) {
  if (type == "checkbox") {
    if (value == "✓") return "true";
    if (value == "✗") return "false";
  } else if (type == "date") {
    constexpr std::string_view kArrow = " → ";
    // Only the first arrow is replaced, along with the spaces around it: "A → B" becomes "A/B".
    // The same text in a column of another type is returned as it is.
    if (const std::size_t at = value.find(kArrow); at != std::string::npos)
      value.replace(at, kArrow.size(), "/");
  }
  return value;
}

}  // namespace quillet::commands
