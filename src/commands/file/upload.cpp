#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>

#include "commands/file/local_file.h"
#include "commands/file/transfer.h"
#include "commands/file/upload_block.h"
#include "commands/file/verbs.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/mime.h"
#include "util/path.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

constexpr std::size_t kSniffBytes = 512;

// By extension first; only when that says nothing are the leading bytes read. The file then
// stays open with those bytes put back, so that the transfer sends them too.
Result<std::string> chooseContentType(const std::string& path, const std::string& file_name,
                                      std::optional<InputFile>& opened) {
  std::string type = util::TypeByExtension(util::FileExtension(file_name));
  if (!type.empty()) return type;
  auto file = InputFile::Open(path);
  if (!file) return Wrap("open file", file.error());
  // A read failure leaves nothing to look at, which sniffs as empty text; reading the whole
  // file later reports it.
  auto head = file->Read(kSniffBytes);
  std::string bytes = head ? std::move(*head) : std::string();
  type = util::SniffContentType(bytes);
  file->Unread(std::move(bytes));
  opened.emplace(std::move(*file));
  return type;
}

// Reads a source that is not a regular file into `opened`'s put-back buffer, refusing one
// that holds more than a single-part upload; gives its size.
Result<std::uint64_t> ReadAhead(const std::string& path, std::optional<InputFile>& opened) {
  if (!opened) {
    auto file = InputFile::Open(path);
    if (!file) return Wrap("open file", file.error());
    opened.emplace(std::move(*file));
  }
  auto bytes = opened->Read(static_cast<std::size_t>(kSinglePartLimit) + 1);
  if (!bytes) return Wrap("read file", bytes.error());
  if (bytes->size() > kSinglePartLimit)
    return Fail(ErrorKind::kLocalFile, "read file: " + path +
                " is not a regular file and holds more than 20 MiB; save it to a file first");
  const std::uint64_t size = bytes->size();
  opened->Unread(std::move(*bytes));
  return size;
}

Result<void> attachUpload(client::Client& client, const std::string& page_id,
                          const std::string& upload_id, std::string_view content_type) {
  const std::string type = blockTypeFor(content_type);
  boost::json::object block;
  block["object"] = "block";
  block["type"] = type;
  block[type] = {{"type", "file_upload"}, {"file_upload", {{"id", upload_id}}}};
  boost::json::object body;
  body["children"] = boost::json::array{std::move(block)};
  auto appended = client.Patch("/v1/blocks/" + util::PathEscape(page_id) + "/children", body);
  if (!appended) {
    // The bytes are at the service already: say so, so that nobody uploads them again.
    std::string cause = appended.error().message();
    std::string note = " (the upload itself succeeded: " + upload_id + ")";
    auto line_end = cause.find('\n');
    cause.insert(line_end == std::string::npos ? cause.size() : line_end, note);
    return Fail("attach file: " + cause);
  }
  return {};
}

}  // namespace

// The block that shows an upload on a page follows the kind of file.
std::string blockTypeFor(std::string_view content_type) {
  for (std::string_view kind : {"image", "video", "audio"}) {
    if (content_type.starts_with(std::string(kind) + "/")) return std::string(kind);
  }
  if (content_type == "application/pdf" || content_type.starts_with("application/pdf;")) {
    return "pdf";
  }
  return "file";
}

Result<void> RunFileUpload(const FileUploadOptions& opts, Session& s) {
  std::string page_id;
  if (!opts.to.empty()) {
    auto checked = util::ResolveIDArg(opts.to);
    if (!checked) return std::unexpected(checked.error());
    page_id = std::move(*checked);
  }
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;

  const std::string& path = opts.path;
  auto size = FileSize(path);
  if (!size) return Wrap("file not found", size.error());
  const std::string file_name = util::BaseName(path);
  std::optional<InputFile> opened;
  auto content_type = chooseContentType(path, file_name, opened);
  if (!content_type) return std::unexpected(content_type.error());
  if (!IsRegularFile(path)) {
    // A pipe or device has no size to announce: what it holds is read first, up to what one
    // request may carry, so that an endless source (/dev/zero) cannot fill the memory.
    auto streamed = ReadAhead(path, opened);
    if (!streamed) return std::unexpected(streamed.error());
    size = *streamed;
  }

  // Above the single-part limit the service takes the file in numbered parts.
  const bool multi = *size > kSinglePartLimit;
  boost::json::object create;
  create["mode"] = multi ? "multi_part" : "single_part";
  create["filename"] = file_name;
  create["content_type"] = *content_type;
  if (multi) create["number_of_parts"] = PartCount(*size);
  auto raw = client->Post("/v1/file_uploads", create);
  if (!raw) return Wrap("create file upload", raw.error());
  auto upload = client::DecodeObject(*raw);
  if (!upload) return std::unexpected(upload.error());
  const std::string upload_id = util::StringMember(*upload, "id");
  if (upload_id.empty()) return Fail("no upload ID returned");

  if (!opened) {
    auto file = InputFile::Open(path);
    if (!file) return Wrap("open file", file.error());
    opened.emplace(std::move(*file));
  }
  const UploadSource source{path, file_name, *content_type, *opened};
  auto sent = multi ? SendParts(*client, s.ctx(), upload_id, source, PartCount(*size))
                    : SendSinglePart(*client, upload_id, source, *size);
  if (!sent) return std::unexpected(sent.error());

  if (s.JsonMode()) {
    if (auto printed = s.PrintJSON(*upload, *raw); !printed) return printed;
  } else {
    render::Title(s.ctx(), "✓", "Uploaded: " + file_name);
    render::Field(s.ctx(), "ID", upload_id);
    // What was sent: the status gives no size for a pipe.
    render::Field(s.ctx(), "Size", std::to_string(*sent) + " bytes");
  }
  if (page_id.empty()) return {};
  if (auto attached = attachUpload(*client, page_id, upload_id, *content_type); !attached) {
    return attached;
  }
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
  SetRun<FileUploadOptions>(*cmd, std::move(run), {{&FileUploadOptions::path}});
  return cmd;
}

}  // namespace quillet::commands
