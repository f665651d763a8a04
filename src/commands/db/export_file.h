#pragma once
// The file `db export -o` writes: a read-only target is refused unless forced, and the
// hidden temporary file beside it goes when Ctrl-C or a SIGTERM ends the run.
#include <string>

#include "core/error.h"
#include "util/atomic_file.h"

namespace quillet::commands {

// "open PATH: the file is read-only (use --force to replace it)" for a regular file without
// write permission, unless `force`; otherwise util::AtomicFile::Create.
Result<util::AtomicFile> CreateExportFile(const std::string& path, bool force);

// While it lives, SIGINT and SIGTERM remove `temp` before they end the run (a signal the run
// was started ignoring stays ignored). One at a time in a process.
class RemoveOnInterrupt {
 public:
  explicit RemoveOnInterrupt(const std::string& temp);
  ~RemoveOnInterrupt();
  RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
  RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;
};

}  // namespace quillet::commands
