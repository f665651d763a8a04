#include "files/upload_block.h"

namespace quillet::files {

// The block that shows an upload on a page follows the kind of file.
std::string BlockTypeFor(std::string_view content_type) {
  for (std::string_view kind : {"image", "video", "audio"}) {
    if (content_type.starts_with(std::string(kind) + "/")) return std::string(kind);
  }
  if (content_type == "application/pdf" || content_type.starts_with("application/pdf;")) {
    return "pdf";
  }
  return "file";
}

boost::json::object UploadBlock(const std::string& upload_id, std::string_view content_type) {
  const std::string type = BlockTypeFor(content_type);
  boost::json::object block;
  block["object"] = "block";
  block["type"] = type;
  block[type] = {{"type", "file_upload"}, {"file_upload", {{"id", upload_id}}}};
  return block;
}

}  // namespace quillet::files
