/*
 * Builds the complete body of a form upload in memory, together with the boundary that separates
 * its parts. BuildMultipart draws one random boundary, writes the plain fields and then the file,
 * and returns both strings; the boundary must go into the request's header unchanged, or the parts
 * cannot be told apart.
 */
#include "client/multipart.h"

#include <random>

namespace quillet::client {
namespace {

// Four draws of eight hex digits give 32 characters, lowest digit first: 0x1234abcd becomes
// "dcba4321". The data is not searched for the boundary, so its length is what makes a clash
// improbable.
std::string RandomBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string boundary;
  for (int i = 0; i < 4; ++i) {
    unsigned value = device();
    for (int j = 0; j < 8; ++j) {
      boundary += kHex[value & 0xf];
      value >>= 4;
    }
  }
  return boundary;
}

// A quoted header parameter: backslash and quote escaped; CR and LF percent-encoded so a file
// name can never start a header of its own.
std::string EscapeQuoted(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

MultipartBody BuildMultipart(const std::vector<std::pair<std::string, std::string>>& fields,
                             std::string_view file_name, std::string_view content_type,
                             std::string_view file_bytes) {
  MultipartBody out;
  out.boundary = RandomBoundary();
  const std::string& boundary = out.boundary;
  std::string& form = out.bytes;
  // The 512 bytes are room for part headers; longer fields just make the string grow.
  form.reserve(file_bytes.size() + 512);
  for (const auto& [name, value] : fields) {
    form += "--" + boundary + "\r\n";
    form += "Content-Disposition: form-data; name=\"" + EscapeQuoted(name) + "\"\r\n\r\n";
    form += value;
    form += "\r\n";
  }
  form += "--" + boundary + "\r\n";
  form += "Content-Disposition: form-data; name=\"file\"; filename=\"" + EscapeQuoted(file_name) +
          "\"\r\n";
  form += "Content-Type: " +
          std::string(content_type.empty() ? "application/octet-stream" : content_type) +
          "\r\n\r\n";
  form.append(file_bytes.data(), file_bytes.size());
  // The leading CRLF belongs to the delimiter, not to the file, whose bytes arrive unchanged. The
  // closing "--" ends the whole body.
  form += "\r\n--" + boundary + "--\r\n";
  return out;
}

}  // namespace quillet::client
