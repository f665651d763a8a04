#pragma once
// The row file of `db add-bulk`: what `db export` writes (NDJSON, JSON or CSV), or a JSON
// array of objects mapping property names to strings.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace quillet::commands {

using RowItems = std::vector<std::pair<std::string, std::string>>;

enum class RowFileForm { kJson, kNdjson, kCsv };

// By the file's extension (.csv; .ndjson or .jsonl; .json), otherwise by its first
// non-blank character: '[' (or the text null) JSON, '{' NDJSON, anything else CSV. A .json file
// of several objects a line (which is no JSON document) is NDJSON.
RowFileForm DetectRowFileForm(std::string_view path, std::string_view text);

// Every row, members in file order, values as the text a typed write takes: strings as they
// are, numbers as JSON writes them, booleans true/false, null "" (which clears), arrays
// their items joined with ", ", a date range {"start","end"} as "start/end". CSV: the first
// record names the columns; a row may have fewer cells than it (the rest are not given), not
// more. The whole file is checked before anything is sent: an object that is no date range,
// an array inside an array, a non-object element or line, or a JSON top level that is not an
// array fails it as a whole. A null element is a row with nothing; a null document none.
Result<std::vector<RowItems>> ParseRowFile(std::string_view text,
                                           RowFileForm form = RowFileForm::kJson);

// A cell of the export's display text (CSV and JSON forms) as a typed write takes it:
// checkboxes "✓"/"✗" as true/false, date ranges "start → end" as "start/end".
std::string ExportedCellText(std::string_view type, std::string value);

}  // namespace quillet::commands
