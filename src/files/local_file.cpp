/*
 * Wraps the POSIX calls for a file's status and content, turning each failure into an error value
 * built from errno. Reading serves the bytes put back first and goes to the descriptor only for
 * what is still lacking.
 */
#include "files/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/os_error.h"

namespace quillet::files {

namespace {

Error SysError(std::string_view op, std::string_view path, int err) {
  return util::SysError(op, path, err, ErrorKind::kLocalFile);
}

}  // namespace

Result<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(SysError("stat", path, errno));
  return static_cast<std::uint64_t>(st.st_size);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Result<InputFile> InputFile::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(SysError("open", path, errno));
  return InputFile(fd, path);
}

// The source's descriptor becomes -1, so its destructor closes nothing and the file stays open for
// the new owner.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), pending_(std::move(other.pending_)) {
  other.fd_ = -1;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::string> InputFile::Read(std::size_t max_bytes) {
  std::string data(max_bytes, '\0');
  std::size_t filled = std::min(max_bytes, pending_.size());
  pending_.copy(data.data(), filled);
  pending_.erase(0, filled);
  // A pipe may give less than was asked for, so a short read does not mean the end; only a read of
  // 0 bytes does.
  while (filled < max_bytes) {
    ssize_t n = ::read(fd_, data.data() + filled, max_bytes - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("read", path_, errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  // Drops the zero bytes left over when the input ended before `max_bytes`.
  data.resize(filled);
  return data;
}

}  // namespace quillet::files
