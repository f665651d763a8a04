/*
 * Sends a file's content to an upload that already has an ID, either in one request or as numbered
 * parts. Both functions return the bytes they read and sent, so the count does not depend on a
 * size known beforehand. Only the multi-part path ends with a separate request that completes the
 * upload.
 */
#include "commands/file/transfer.h"

#include <boost/json/object.hpp>
#include <ostream>

#include "util/text.h"

namespace quillet::commands {

Result<std::uint64_t> SendSinglePart(client::Client& client, const std::string& upload_id,
                                     const UploadSource& source) {
  auto bytes = source.file.ReadAll();
  if (!bytes) return Wrap("read file", bytes.error());
  auto sent = client.UploadFileContent(upload_id, source.file_name, source.content_type, *bytes);
  if (!sent) return Wrap("send file content", sent.error());
  return bytes->size();
}

// `parts` must cover the whole file, because the loop stops at that number and does not look for
// bytes left over. A file of two and a half times kPartSize needs 3 parts: two full reads and a
// half one.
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
    // Only the last part may be short: of 3 parts, a short read at 1 or 2 stops the upload, while
    // at 3 it is accepted unless empty.
    auto bytes = source.file.Read(kPartSize);
    if (!bytes) {
      end_progress();
      return Wrap("read file", bytes.error());
    }
    // A file that shrank since its size was taken cannot fill the parts announced.
    if (bytes->empty() || (number < parts && bytes->size() < kPartSize)) {
      end_progress();
      return Fail(ErrorKind::kLocalFile,
                  "read file: " + source.path + " changed while it was being uploaded");
    }
    const std::string number_text = std::to_string(number);
    if (progress) {
      // The flush is needed because the line has no newline yet. Part numbers only grow, so each
      // text covers the one before it.
      ctx.Err() << "\rSending part " << number_text << " of " << parts << "…" << std::flush;
    }
    auto sent = client.UploadFileContent(upload_id, source.file_name, source.content_type,
                                         *bytes, {{"part_number", number_text}});
    if (!sent) {
      end_progress();
      return Wrap("send file content", Error::wrap("part " + number_text + " of " +
                                                       std::to_string(parts),
                                                   sent.error()));
    }
    total += bytes->size();
  }
  end_progress();

  // Reached only when every part was accepted, since each failure above returns first.
  auto completed = client.Post("/v1/file_uploads/" + util::PathEscape(upload_id) + "/complete",
                               boost::json::object());
  if (!completed) return Wrap("complete file upload", completed.error());
  return total;
}

}  // namespace quillet::commands
