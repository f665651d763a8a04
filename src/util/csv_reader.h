#pragma once
// CSV as RFC 4180 has it, as `db export` writes it and spreadsheets save it.
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::util {

using CsvRecord = std::vector<std::string>;

// Every record of `text`: fields separated by commas, records by LF or CR LF. A quoted field
// ("...", a quote inside doubled) holds commas, quotes and line breaks as they are; an
// unquoted one is taken as it stands (a lone CR or a quote inside stays text). A UTF-8 byte
// order mark at the start and empty lines are passed over. Fails, naming the line, on a
// quoted field that is never closed or is followed by anything but a comma or a line end.
Result<std::vector<CsvRecord>> ReadCsv(std::string_view text);

}  // namespace quillet::util
