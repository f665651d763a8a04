#pragma once
// A local file sent to the service: its content type chosen, the upload created, and its
// bytes sent in one part or in numbered parts. What the upload is then used for (printed,
// attached to a page) is the caller's.
#include <boost/json/object.hpp>
#include <cstdint>
#include <string>

#include "client/client.h"
#include "core/context.h"
#include "core/error.h"

namespace quillet::files {

struct UploadedFile {
  boost::json::object upload;  // the service's upload object, as the creation returned it
  std::string reply;           // that reply's text (numbers printed as the service wrote them)
  std::string id;
  std::string file_name;         // the path's last component, as announced
  std::string content_type;      // as chosen and announced
  std::uint64_t bytes_sent = 0;  // what was sent (a pipe has no size to announce beforehand)
};

// The content type by extension, else by the leading bytes. A path that is not a regular file
// (a pipe, a device) is read first, up to the single-part limit. The progress of a multi-part
// transfer goes to `ctx`'s stderr when that is a terminal.
Result<UploadedFile> UploadLocalFile(client::Client& client, const Context& ctx,
                                     const std::string& path);

}  // namespace quillet::files
