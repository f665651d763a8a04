/*
 * Lists file uploads for `quillet file list`. RunFileList makes one GET request, decodes the
 * reply, and prints it as result lines, as JSON or as a table. UploadName picks the text of the
 * table's first column.
 */
#include "commands/cursor_list.h"
#include "commands/file/verbs.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

namespace {

// The service names an upload's file in `filename`; `name` is read when that is absent.
std::string UploadName(const boost::json::object& upload) {
  // An empty `filename` counts as absent too: with filename "" and name "a.pdf" the result is
  // "a.pdf".
  std::string name = util::StringMember(upload, "filename");
  return name.empty() ? util::StringMember(upload, "name") : name;
}

}  // namespace

// Only the first page of uploads is shown; no cursor is followed.
Result<void> RunFileList(const FileListOptions& /*opts*/, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  auto raw = client->Get("/v1/file_uploads");
  if (!raw) return Wrap("list files", raw.error());
  auto reply = client::DecodeObject(*raw);
  if (!reply) return std::unexpected(reply.error());

  // Both JSON forms return before the check for an empty list, so the "No file uploads found."
  // sentence never mixes with output meant for a program.
  if (s.NdjsonMode()) return PrintResultLines(s, *reply);
  if (s.JsonMode()) return s.PrintJSON(*reply, *raw);
  // A missing `results`, one that is not an array and an empty one all end the same way: a
  // sentence and success.
  const auto* results = reply->if_contains("results");
  if (results == nullptr || !results->is_array() || results->as_array().empty()) {
    s.ctx().Out() << "No file uploads found.\n";
    return {};
  }
  std::vector<std::vector<std::string>> rows;
  for (const auto& element : results->as_array()) {
    const auto* upload = element.if_object();
    // An element that is not an object is left out of the table without failing the listing.
    if (upload == nullptr) continue;
    rows.push_back({UploadName(*upload), util::StringMember(*upload, "id"),
                    util::StringMember(*upload, "status"),
                    DatePart(util::StringMember(*upload, "created_time"))});
  }
  // The headings must stay in the order in which the cells are pushed above.
  render::Table(s.ctx(), {"NAME", "ID", "STATUS", "CREATED"}, rows, 0);
  return {};
}

std::unique_ptr<cli::Command> NewFileListCmd(RunFn<FileListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list";
  cmd->short_help = "List file uploads";
  cmd->long_help =
      "List file uploads in the workspace.\n"
      "\n"
      "Examples:\n"
      "  quillet file list\n"
      "  quillet file list --format json";
  cmd->args = cli::ArgRule::Any();
  cmd->formats = kTableFormats;
  SetRun<FileListOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
