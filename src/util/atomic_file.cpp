#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "util/os_error.h"
#include "util/path.h"

namespace quillet::util {
namespace {

// Names unique within the process (threads may save at once); the pid keeps them apart
// between processes, and a name left by a crashed run is skipped.
std::atomic<unsigned> temp_sequence{0};

// Every failure here is one of writing an output file.
Error OutputError(std::string_view op, const std::string& path, int err) {
  return util::SysError(op, path, err, ErrorKind::kOutput);
}

}  // namespace

Result<AtomicFile> AtomicFile::Create(const std::string& path, mode_t new_mode) {
  AtomicFile file;
  file.path_ = path;
  file.target_ = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return std::unexpected(OutputError("open", path, EISDIR));
  if (exists && !S_ISREG(st.st_mode)) {
    file.fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (file.fd_ < 0) return std::unexpected(OutputError("open", path, errno));
    return file;
  }
  if (exists) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      file.target_ = real;
      std::free(real);
    }
  }
  const std::string stem = DirName(file.target_) + "/." + BaseName(file.target_) + ".tmp-" +
                           std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100 && file.fd_ < 0; ++attempt) {
    std::string temp = stem + std::to_string(temp_sequence++);
    file.fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_mode);
    if (file.fd_ >= 0) {
      file.temp_ = std::move(temp);
    } else if (errno != EEXIST) {
      return std::unexpected(OutputError("open", path, errno));
    }
  }
  if (file.fd_ < 0) return std::unexpected(OutputError("open", path, EEXIST));
  if (exists && ::fchmod(file.fd_, st.st_mode & 07777) != 0)
    return std::unexpected(OutputError("chmod", path, errno));  // the destructor removes it
  return file;
}

Result<void> AtomicFile::CheckCreatable(const std::string& path) {
  struct stat st {};
  std::string target = path;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::unexpected(OutputError("open", path, EISDIR));
    if (!S_ISREG(st.st_mode)) {
      if (::access(path.c_str(), W_OK) != 0)
        return std::unexpected(OutputError("open", path, errno));
      return {};
    }
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const std::string dir = DirName(target);
  if (::stat(dir.c_str(), &st) != 0) return std::unexpected(OutputError("open", path, errno));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(OutputError("open", path, ENOTDIR));
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return std::unexpected(OutputError("open", path, errno));
  return {};
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      written_(other.written_),
      flushed_(other.flushed_),
      committed_(other.committed_) {
  other.fd_ = -1;
  other.temp_.clear();
  other.committed_ = true;
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

Result<void> AtomicFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(OutputError("write", path_, errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::size_t>(n);
  }
#if defined(__linux__)
  // A large file starts on its way to the disk while it is written, so that the sync in
  // Commit waits for the last few megabytes only, not for the whole file. A request the
  // system refuses changes nothing: Commit syncs whatever is left.
  if (!temp_.empty() && written_ - flushed_ >= kWriteBehind) {
    ::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                      SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
  return {};
}

void AtomicFile::ReleaseReplacedCache() const {
#if defined(POSIX_FADV_DONTNEED)
  if (temp_.empty()) return;
  // Whatever is there now, opened without waiting (a FIFO put in its place) and only read.
  const int fd = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
#endif
}

Result<void> AtomicFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (!temp_.empty() && ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(OutputError("write", path_, err));
  }
  if (::close(fd) != 0) return std::unexpected(OutputError("close", path_, errno));
  if (temp_.empty()) {
    committed_ = true;
    return {};
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    return std::unexpected(OutputError("rename", path_, errno));
  committed_ = true;
  // Make the rename itself durable; the new file is in place either way.
  if (const int dir = ::open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace quillet::util
