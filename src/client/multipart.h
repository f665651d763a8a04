#pragma once
// The multipart/form-data body of a file upload, built here rather than by libcurl's encoder
// so that the trace can state its exact length and the part header escapes the file name as
// the service expects.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::client {

struct MultipartBody {
  std::string boundary;  // for the Content-Type header
  std::string bytes;
};

// The `fields` first (e.g. part_number), then one part "file" with the name and type given
// (application/octet-stream when the type is empty).
MultipartBody BuildMultipart(const std::vector<std::pair<std::string, std::string>>& fields,
                             std::string_view file_name, std::string_view content_type,
                             std::string_view file_bytes);

}  // namespace quillet::client
