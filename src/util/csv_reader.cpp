#include "util/csv_reader.h"

namespace quillet::util {

Result<std::vector<CsvRecord>> ReadCsv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  std::size_t line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  // A record ends at LF; a CR right before it belongs to the line break.
  auto end_record = [&] {
    record.push_back(std::move(field));
    field.clear();
    // A line with nothing on it is no record.
    if (!(record.size() == 1 && record[0].empty())) records.push_back(std::move(record));
    record.clear();
  };
  while (i < n) {
    if (text[i] == '"') {
      const std::size_t opened_at = line;
      ++i;
      for (;;) {
        if (i >= n)
          return Fail("CSV line " + std::to_string(opened_at) + ": a quoted field is never closed");
        const char c = text[i++];
        if (c == '"') {
          if (i < n && text[i] == '"') {
            field += '"';
            ++i;
            continue;
          }
          break;
        }
        if (c == '\n') ++line;
        field += c;
      }
      // After the closing quote: a comma, a line end or the end of the text.
      if (i < n && text[i] == '\r' && (i + 1 == n || text[i + 1] == '\n')) ++i;
      if (i < n && text[i] != ',' && text[i] != '\n')
        return Fail("CSV line " + std::to_string(line) + ": text after a closing quote");
    } else {
      while (i < n && text[i] != ',' && text[i] != '\n') field += text[i++];
      if (i < n && text[i] == '\n' && !field.empty() && field.back() == '\r') field.pop_back();
      if (i >= n && !field.empty() && field.back() == '\r') field.pop_back();
    }
    if (i >= n) break;
    if (text[i] == ',') {
      record.push_back(std::move(field));
      field.clear();
      ++i;
      // A comma last on the text still ends with an empty field.
      if (i >= n) break;
      continue;
    }
    ++i;  // '\n'
    ++line;
    end_record();
  }
  if (!field.empty() || !record.empty() || (n > 0 && text.back() == '"')) end_record();
  return records;
}

}  // namespace quillet::util
