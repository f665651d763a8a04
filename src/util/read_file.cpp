/*
 * Reads a file into memory with POSIX calls and turns a failed open or read into a local-file
 * error naming the operation and path.
 */
#include "util/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.h"

namespace quillet::util {

namespace {
Error ReadError(std::string_view op, const std::string& path, int err) {
  return SysError(op, path, err, ErrorKind::kLocalFile);
}
}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ReadError("open", path, errno));
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    // A directory can be opened read-only, so it is refused here, before any read.
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      return std::unexpected(ReadError("read", path, EISDIR));
    }
    // The size only saves reallocations: the loop reads to end of file whatever fstat reported,
    // even if it failed.
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      return std::unexpected(ReadError("read", path, err));
    }
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace quillet::util
