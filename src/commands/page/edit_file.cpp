/*
 * Writes edit text to a new, uniquely named file and deletes that file with the object, unless
 * Keep has handed the path over. An empty path_ means there is nothing to delete.
 */
#include "commands/page/edit_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "util/os_error.h"

namespace quillet::commands {

EditFile::~EditFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

Result<void> EditFile::Create(const Context& ctx, std::string_view content) {
  std::string dir = ctx.Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  std::string name = dir + "/quillet-edit-XXXXXX.md";
  // The 3 is the length of ".md", which mkstemps leaves alone while it fills in the X's inside
  // name.
  const int fd = ::mkstemps(name.data(), 3);  // mode 0600
  if (fd < 0) {
    return Fail("create temp file: open " + dir + "/quillet-edit-*.md: " + util::ErrnoText(errno));
  }
  // Set before the first write, so that after a failed write or close the destructor still removes
  // the file.
  path_ = name;
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail("write temp file: write " + path_ + ": " + util::ErrnoText(err));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0)
    return Fail("write temp file: close " + path_ + ": " + util::ErrnoText(errno));
  return {};
}

}  // namespace quillet::commands
