#include <boost/json.hpp>
#include <cerrno>
#include <ostream>

#include "client/paginate.h"
#include "commands/db/export_format.h"
#include "commands/db/output_file.h"
#include "commands/db/query_page.h"
#include "commands/db/rows.h"
#include "commands/db/verbs.h"
#include "commands/root.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

// A closed pipe on stdout (`| head`) means the reader has all it wants: the export ends
// quietly. Signalled by an empty error message.

Result<void> WriteToStdout(std::ostream& out, std::string_view chunk) {
  errno = 0;
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  out.flush();
  if (out) return {};
  if (errno == EPIPE) return Fail("");
  return Fail(errno != 0 ? OsErrorText(errno) : "output stream failed");
}

Result<void> runDbExport(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  const std::string db_id = util::ResolveID(inv.args[0]);
  const ExportFormat format = ParseExportFormat(inv.flags.String("format"));
  const std::string output = inv.flags.String("output");

  auto db = client->GetDatabase(db_id);
  if (!db) return Wrap("get database", db.error());
  const std::vector<std::string> columns = SchemaColumns(PropertiesOf(*db));

  // Rows are kept as cells, each reply freed once read: memory follows the export's
  // size, not the service's much larger JSON.
  std::vector<Row> rows;
  std::size_t fetched = 0;
  json::object body;
  body["page_size"] = 100;
  PageArena arena;
  auto fetch = [&](const std::string& cursor) -> Result<json::object> {
    if (!cursor.empty()) body["start_cursor"] = cursor;
    auto reply = QueryPage(*client, db_id, body, arena);
    if (!reply) return Wrap("query database", reply.error());
    return reply;
  };
  auto sink = [&](json::object& reply) -> Result<void> {
    json::value* page = reply.if_contains("results");
    if (page == nullptr || !page->is_array()) return {};
    fetched += page->get_array().size();
    for (const auto& el : page->get_array())
      if (auto row = ReduceRow(el, columns)) rows.push_back(std::move(*row));
    return {};
  };
  if (auto r = client::RunCursorLoop("", true, fetch, sink); !r) return r;

  if (output.empty()) {
    bool pipe_closed = false;
    auto written = WriteExport(format, columns, rows, [&](std::string_view chunk) {
      auto r = WriteToStdout(inv.ctx.Out(), chunk);
      if (!r && r.error().message().empty()) pipe_closed = true;
      return r;
    });
    if (!written && !pipe_closed) return Wrap("write output", written.error());
    return {};
  }

  auto file = OutputFile::Create(output);
  if (!file) return Wrap("create output file", file.error());
  auto written = WriteExport(format, columns, rows,
                             [&](std::string_view chunk) { return file->Write(chunk); });
  if (written) written = file->Commit();
  if (!written) return Wrap("write output", written.error());
  inv.ctx.Err() << "✓ Exported " << fetched << " rows to " << output << "\n";
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewDbExportCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "export <db-id|url>";
  cmd->short_help = "Export database rows to CSV, JSON, or Markdown";
  cmd->long_help =
      "Export all rows from a database to various formats.\n\n"
      "Formats:\n"
      "  csv  - Comma-separated values (default)\n"
      "  json - Array of JSON objects\n"
      "  md   - Markdown table\n\n"
      "Examples:\n"
      "  quillet db export abc123\n"
      "  quillet db export abc123 --format json\n"
      "  quillet db export abc123 --format md --output report.md\n"
      "  quillet db export abc123 -o data.csv";
  cmd->args = cli::ArgRule::Exactly(1);
  // Its own --format takes the place of the global one on this command (no -f here).
  cmd->flags.String("format", 0, "csv", "Output format: csv, json, md")
      .String("output", 'o', "", "Output file path (default: stdout)");
  cmd->run = runDbExport;
  return cmd;
}

}  // namespace quillet::commands
