/*
 * Uploads a local file for `quillet file upload` and, with --to, shows it on a page. RunFileUpload
 * checks the page ID, lets files::UploadLocalFile do the transfer, prints the result and then
 * calls AttachUpload. Because printing comes before attaching, the upload's ID is already out when
 * the attach step fails.
 */
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "commands/completion_values.h"
#include "commands/file/verbs.h"
#include "core/try.h"
#include "files/upload.h"
#include "files/upload_block.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

// Appends one block, chosen by content type, to the children of the page. The page ID goes into a
// block path because the service treats a page as a block here.
Result<void> AttachUpload(client::Client& client, const std::string& page_id,
                          const std::string& upload_id, std::string_view content_type) {
  boost::json::object body;
  body["children"] = boost::json::array{files::UploadBlock(upload_id, content_type)};
  auto appended = client.Patch("/v1/blocks/" + util::PathEscape(page_id) + "/children", body);
  if (!appended) {
    // The bytes are at the service already: say so, so that nobody uploads them again.
    std::string cause = appended.error().message();
    std::string note = " (the upload itself succeeded: " + upload_id + ")";
    // The note goes at the end of the first line, so that a hint on a later line stays whole: "not
    // found\n  → share it" becomes "not found (the upload itself succeeded: ID)\n  → share it".
    // JsonReport splits the message at that same mark.
    auto line_end = cause.find('\n');
    cause.insert(line_end == std::string::npos ? cause.size() : line_end, note);
    return Fail("attach file: " + cause);
  }
  return {};
}

}  // namespace

Result<void> RunFileUpload(const FileUploadOptions& opts, Session& s) {
  std::string page_id;
  // A bad --to value must fail before the transfer; otherwise the file would be uploaded with no
  // page to attach it to.
  if (!opts.to.empty()) {
    auto checked = util::ResolveIDArg(opts.to);
    if (!checked) return std::unexpected(checked.error());
    page_id = std::move(*checked);
  }
  QUILLET_TRY(client::Client * client, s.Client());

  auto made = files::UploadLocalFile(*client, s.ctx(), opts.path);
  if (!made) return std::unexpected(made.error());

  if (s.JsonMode()) {
    if (auto printed = s.PrintJSON(made->upload, made->reply); !printed) return printed;
  } else {
    render::Title(s.ctx(), "✓", "Uploaded: " + made->file_name);
    render::Field(s.ctx(), "ID", made->id);
    // What was sent: the status gives no size for a pipe.
    render::Field(s.ctx(), "Size", std::to_string(made->bytes_sent) + " bytes");
  }
  // An empty page ID means that --to was not given, so the run ends with the upload alone.
  if (page_id.empty()) return {};
  if (auto attached = AttachUpload(*client, page_id, made->id, made->content_type); !attached) {
    return attached;
  }
  // Nothing is added in JSON mode, so the output stays the one document printed above.
  if (!s.JsonMode()) render::Field(s.ctx(), "Attached to", page_id);
  return {};
}

std::unique_ptr<cli::Command> NewFileUploadCmd(RunFn<FileUploadOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "upload <file-path>";
  cmd->short_help = "Upload a file to Notion";
  cmd->long_help =
      "Upload a file using Notion's file upload API (multi-step).\n"
      "\n"
      "Examples:\n"
      "  quillet file upload ./document.pdf\n"
      "  quillet file upload ./image.png --to <page-id>";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("to", 0, "", "Target page ID to attach file to", &FileUploadOptions::to);
  OnFlag(*cmd, "to", ByTitle("page"));
  SetRun<FileUploadOptions>(*cmd, std::move(run), {{&FileUploadOptions::path}});
  return cmd;
}

}  // namespace quillet::commands
