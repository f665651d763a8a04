#pragma once
// db export's output file: replaced whole (util::AtomicFile), a new one created as a plain
// create would make it (0666 less the umask).
#include <string>

#include "util/atomic_file.h"
#include "util/os_error.h"

namespace quillet::commands {

struct OutputFile {
  // Errors: "create output file: ..." is added by the caller.
  static Result<util::AtomicFile> Create(const std::string& path) {
    return util::AtomicFile::Create(path, 0666);
  }
};

inline std::string OsErrorText(int err) { return util::ErrnoText(err); }

}  // namespace quillet::commands
