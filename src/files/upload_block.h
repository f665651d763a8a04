#pragma once
// The block that shows an uploaded file on a page (file upload --to, and the MCP server's
// upload_file).
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

namespace quillet::files {

// "image", "video", "audio" or "pdf" by the file's content type; "file" for anything else.
std::string BlockTypeFor(std::string_view content_type);

// The block to append: of BlockTypeFor's type, naming the upload.
boost::json::object UploadBlock(const std::string& upload_id, std::string_view content_type);

}  // namespace quillet::files
