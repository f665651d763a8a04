#include "files/transfer.h"

#include <boost/json/object.hpp>
#include <ostream>

#include "util/text.h"

namespace quillet::files {

namespace {

Error Changed(const UploadSource& source) {
  return Error("read file: " + source.path + ": file changed while it was being uploaded",
               ErrorKind::kLocalFile);
}

// After the bytes announced, the file must be at its end: one that grew would otherwise be
// cut to its old size without a word.
Result<void> ExpectEnd(const UploadSource& source) {
  auto more = source.file.Read(1);
  if (!more) return Wrap("read file", more.error());
  if (!more->empty()) return std::unexpected(Changed(source));
  return {};
}

}  // namespace

Result<std::uint64_t> SendSinglePart(client::Client& client, const std::string& upload_id,
                                     const UploadSource& source, std::uint64_t size) {
  auto bytes = source.file.Read(static_cast<std::size_t>(size));
  if (!bytes) return Wrap("read file", bytes.error());
  if (bytes->size() != size) return std::unexpected(Changed(source));
  if (auto end = ExpectEnd(source); !end) return std::unexpected(end.error());
  auto sent = client.UploadFileContent(upload_id, source.file_name, source.content_type, *bytes);
  if (!sent) return Wrap("send file content", sent.error());
  return bytes->size();
}

Result<std::uint64_t> SendParts(client::Client& client, const Context& ctx,
                                const std::string& upload_id, const UploadSource& source,
                                std::uint64_t parts) {
  std::uint64_t total = 0;
  const bool progress = ctx.stderr_is_terminal;
  // The progress line is rewritten in place; it must end before anything else is printed.
  auto end_progress = [&] {
    if (progress) ctx.Err() << "\n" << std::flush;
  };

  for (std::uint64_t number = 1; number <= parts; ++number) {
    auto bytes = source.file.Read(kPartSize);
    if (!bytes) {
      end_progress();
      return Wrap("read file", bytes.error());
    }
    // A file that shrank since its size was taken cannot fill the parts announced.
    if (bytes->empty() || (number < parts && bytes->size() < kPartSize)) {
      end_progress();
      return std::unexpected(Changed(source));
    }
    const std::string number_text = std::to_string(number);
    if (progress) {
      ctx.Err() << "\rSending part " << number_text << " of " << parts << "…" << std::flush;
    }
    auto sent = client.UploadFileContent(upload_id, source.file_name, source.content_type, *bytes,
                                         {{"part_number", number_text}});
    if (!sent) {
      end_progress();
      return Wrap(
          "send file content",
          Error::wrap("part " + number_text + " of " + std::to_string(parts), sent.error()));
    }
    total += bytes->size();
  }
  end_progress();
  if (auto end = ExpectEnd(source); !end) return std::unexpected(end.error());

  auto completed = client.Post("/v1/file_uploads/" + util::PathEscape(upload_id) + "/complete",
                               boost::json::object());
  if (!completed) return Wrap("complete file upload", completed.error());
  return total;
}

}  // namespace quillet::files
