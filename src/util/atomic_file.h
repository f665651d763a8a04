#pragma once
// A file that appears whole or not at all: the text goes to a temporary file beside the
// target, which replaces it only once everything has been written, synced and closed, so a
// reader or a crash sees the old file or the new one, never a mix. Through a symbolic link
// the file it points to is replaced; a replaced file keeps its permission bits. A device or
// pipe (/dev/stdout, a FIFO) cannot be replaced and is written directly.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::util {

class AtomicFile {
 public:
  // NEW_MODE: the permission bits of a file that does not exist yet, less the umask.
  // Errors name PATH as given: "open PATH: permission denied".
  static Result<AtomicFile> Create(const std::string& path, mode_t new_mode);
  // Whether Create could make the file, found without creating or opening anything (a FIFO
  // opened and closed would end its reader): the target is no directory, a device or pipe is
  // writable, otherwise the folder the file goes into is. Its errors are Create's.
  static Result<void> CheckCreatable(const std::string& path);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  ~AtomicFile();  // an uncommitted temporary file is removed

  Result<void> Write(std::string_view data);
  // Syncs and closes the temporary file, renames it over the target, syncs the directory.
  Result<void> Commit();
  // Drops the cached pages of the file this one will replace, whose text stays as it is, so
  // that replacing it frees only its blocks: a cost that grows with the file. Slow for a
  // large file, so best run beside other work; safe beside Write.
  void ReleaseReplacedCache() const;
  // Empty when the target is written directly.
  const std::string& temp_path() const { return temp_; }

 private:
  AtomicFile() = default;
  int fd_ = -1;
  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced
  std::string temp_;
  // Bytes written, and those handed to the disk ahead of the sync, in steps of kWriteBehind.
  static constexpr std::size_t kWriteBehind = std::size_t{1} << 20;
  std::size_t written_ = 0;
  std::size_t flushed_ = 0;
  bool committed_ = false;
};

}  // namespace quillet::util
