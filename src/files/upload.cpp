#include "files/upload.h"

#include <optional>

#include "files/local_file.h"
#include "files/transfer.h"
#include "util/json_members.h"
#include "util/mime.h"
#include "util/path.h"

namespace quillet::files {

namespace {

constexpr std::size_t kSniffBytes = 512;

// By extension first; only when that says nothing are the leading bytes read. The file then
// stays open with those bytes put back, so that the transfer sends them too.
Result<std::string> ChooseContentType(const std::string& path, const std::string& file_name,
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
    return Fail(ErrorKind::kLocalFile,
                "read file: " + path +
                    " is not a regular file and holds more than 20 MiB; save it to a file first");
  const std::uint64_t size = bytes->size();
  opened->Unread(std::move(*bytes));
  return size;
}

}  // namespace

Result<UploadedFile> UploadLocalFile(client::Client& client, const Context& ctx,
                                     const std::string& path) {
  auto size = FileSize(path);
  if (!size) return Wrap("file not found", size.error());
  UploadedFile made;
  made.file_name = util::BaseName(path);
  std::optional<InputFile> opened;
  auto content_type = ChooseContentType(path, made.file_name, opened);
  if (!content_type) return std::unexpected(content_type.error());
  made.content_type = std::move(*content_type);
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
  create["filename"] = made.file_name;
  create["content_type"] = made.content_type;
  if (multi) create["number_of_parts"] = PartCount(*size);
  auto raw = client.Post("/v1/file_uploads", create);
  if (!raw) return Wrap("create file upload", raw.error());
  auto upload = client::DecodeObject(*raw);
  if (!upload) return std::unexpected(upload.error());
  made.id = util::StringMember(*upload, "id");
  if (made.id.empty()) return Fail("no upload ID returned");
  made.upload = std::move(*upload);
  made.reply = std::move(*raw);

  if (!opened) {
    auto file = InputFile::Open(path);
    if (!file) return Wrap("open file", file.error());
    opened.emplace(std::move(*file));
  }
  const UploadSource source{path, made.file_name, made.content_type, *opened};
  auto sent = multi ? SendParts(client, ctx, made.id, source, PartCount(*size))
                    : SendSinglePart(client, made.id, source, *size);
  if (!sent) return std::unexpected(sent.error());
  made.bytes_sent = *sent;
  return made;
}

}  // namespace quillet::files
