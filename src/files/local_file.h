#pragma once
// The local side of an upload: the file's status and its bytes, with system errors worded
// "op path: reason" so that a wrapped error names the file and what failed.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::files {

// Size in bytes of whatever the path names (directories included).
Result<std::uint64_t> FileSize(const std::string& path);

// Whether the path names a regular file (after symbolic links); false when it cannot be read.
bool IsRegularFile(const std::string& path);

// An open file for reading, closed when it goes.
class InputFile {
 public:
  static Result<InputFile> Open(const std::string& path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  // Up to `max_bytes` bytes; fewer only at the end of the file.
  Result<std::string> Read(std::size_t max_bytes);
  // Puts bytes already read back in front of the rest, so that a pipe, which cannot be read
  // twice, still yields its whole content.
  void Unread(std::string head) { pending_ = std::move(head) + pending_; }

 private:
  InputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  std::string pending_;
};

}  // namespace quillet::files
