#pragma once
// An export file that appears whole or not at all: the text goes to a temporary file in the
// same directory, which replaces the target only once everything has been written, synced
// and closed. Devices and pipes (/dev/stdout, a FIFO) are written directly.
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::commands {

class OutputFile {
 public:
  // Errors: "create output file: ..." is added by the caller. A read-only file is replaced
  // only with `force`. Until Commit, SIGINT and SIGTERM remove the temporary file.
  static Result<OutputFile> Create(const std::string& path, bool force = false);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();  // an uncommitted temporary file is removed

  Result<void> Write(std::string_view data);
  // Sync, close and move into place.
  Result<void> Commit();

 private:
  OutputFile() = default;
  int fd_ = -1;
  std::string path_;    // as typed, for messages
  std::string target_;
  std::string temp_;  // empty when writing the target directly
  bool committed_ = false;
};

// strerror text in the lower-case form of the program's other messages.
std::string OsErrorText(int err);

}  // namespace quillet::commands
