#pragma once
// The block that shows an uploaded file on a page (file upload --to, and the MCP server's
// upload_file).
#include <string>
#include <string_view>

namespace quillet::commands {

// "image", "video", "audio" or "pdf" by the file's content type; "file" for anything else.
std::string blockTypeFor(std::string_view content_type);

}  // namespace quillet::commands
