#pragma once
// Sending a file's bytes to an upload created beforehand: in one request up to the service's
// single-part limit, in numbered parts above it.
#include <cstdint>
#include <string>

#include "client/client.h"
#include "core/context.h"
#include "core/error.h"
#include "files/local_file.h"

namespace quillet::files {

inline constexpr std::uint64_t kSinglePartLimit = 20ull * 1024 * 1024;
inline constexpr std::uint64_t kPartSize = 10ull * 1024 * 1024;

// Number of parts for a multi-part upload of `size` bytes (the last part smaller).
inline std::uint64_t PartCount(std::uint64_t size) { return (size + kPartSize - 1) / kPartSize; }

struct UploadSource {
  std::string path;
  std::string file_name;
  std::string content_type;
  InputFile& file;
};

// Both return the number of bytes sent.

// Reads the file's `size` bytes and sends them as one part; a file that turns out shorter
// or longer fails with "file changed while it was being uploaded".
Result<std::uint64_t> SendSinglePart(client::Client& client, const std::string& upload_id,
                                     const UploadSource& source, std::uint64_t size);

// Reads and sends `parts` parts of kPartSize bytes in order (memory stays near one part),
// then completes the upload, unless the file goes on past them. Progress goes to stderr when it is
// a terminal.
Result<std::uint64_t> SendParts(client::Client& client, const Context& ctx,
                                const std::string& upload_id, const UploadSource& source,
                                std::uint64_t parts);

}  // namespace quillet::files
