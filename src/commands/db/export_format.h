#pragma once
// The three export forms. Text is produced in chunks and handed to a sink as it fills, so
// a large export never needs its whole text in memory.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/db/rows.h"
#include "core/error.h"

namespace quillet::commands {

enum class ExportFormat { kCsv, kJson, kMarkdown };

// "json", "md"/"markdown" exactly; anything else is CSV.
ExportFormat ParseExportFormat(std::string_view text);

using ChunkSink = std::function<Result<void>(std::string_view chunk)>;

// Writes the header and every row; the first failing sink call ends the export with its
// error.
Result<void> WriteExport(ExportFormat format, const std::vector<std::string>& columns,
                         const std::vector<Row>& rows, const ChunkSink& sink);

// CSV field rule: quoted when it holds a comma, a double quote or a line feed.
std::string CsvField(std::string_view text);

}  // namespace quillet::commands
