#include "commands/db/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace quillet::commands {
namespace {

// The temporary file of the export in progress, removed when Ctrl-C or a SIGTERM ends the
// run before it was moved into place. Only async-signal-safe calls in the handler.
char g_temp_path[PATH_MAX + 1];
volatile std::sig_atomic_t g_temp_armed = 0;
struct sigaction g_previous_int, g_previous_term;

void RemoveTempAndStop(int sig) {
  if (g_temp_armed) ::unlink(g_temp_path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void ArmTempRemoval(const std::string& temp) {
  if (temp.size() > PATH_MAX) return;
  std::memcpy(g_temp_path, temp.c_str(), temp.size() + 1);
  g_temp_armed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveTempAndStop;
  sigemptyset(&action.sa_mask);
  // A signal the run was started ignoring (a background job of a script) stays ignored.
  ::sigaction(SIGINT, nullptr, &g_previous_int);
  ::sigaction(SIGTERM, nullptr, &g_previous_term);
  if (g_previous_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &action, nullptr);
  if (g_previous_term.sa_handler != SIG_IGN) ::sigaction(SIGTERM, &action, nullptr);
}

void DisarmTempRemoval() {
  if (!g_temp_armed) return;
  g_temp_armed = 0;
  ::sigaction(SIGINT, &g_previous_int, nullptr);
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
}

std::string DirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Error SysError(std::string_view op, const std::string& path, int err) {
  std::string msg(op);
  msg += ' ';
  msg += path;
  msg += ": ";
  msg += OsErrorText(err);
  return Error(std::move(msg), ErrorKind::kOutput);
}

}  // namespace

std::string OsErrorText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

Result<OutputFile> OutputFile::Create(const std::string& path, bool force) {
  OutputFile file;
  file.path_ = path;
  file.target_ = path;
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return std::unexpected(SysError("open", path, EISDIR));

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or pipe cannot be replaced, only written.
    file.fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (file.fd_ < 0) return std::unexpected(SysError("open", path, errno));
    return file;
  }
  // A file made read-only was meant to stay as it is.
  if (exists && !force && (st.st_mode & 0222) == 0)
    return Fail("open " + path + ": the file is read-only (use --force to replace it)");
  if (exists) {
    // Through a symbolic link the file it points to is replaced, not the link.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      file.target_ = real;
      std::free(real);
    }
  }

  const std::string dir = DirOf(file.target_);
  const std::string base = BaseOf(file.target_);
  for (int attempt = 0; attempt < 100 && file.fd_ < 0; ++attempt) {
    std::string temp = dir + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(attempt);
    // 0666 before the process's file-creation mask, as a plain create would have it.
    file.fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd_ >= 0) {
      file.temp_ = std::move(temp);
    } else if (errno != EEXIST) {
      return std::unexpected(SysError("open", path, errno));
    }
  }
  if (file.fd_ < 0) return std::unexpected(SysError("open", path, EEXIST));
  ArmTempRemoval(file.temp_);
  // A replaced file keeps its permission bits.
  if (exists) (void)::fchmod(file.fd_, st.st_mode & 07777);
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      committed_(other.committed_) {
  other.fd_ = -1;
  other.temp_.clear();
  other.committed_ = true;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) {
    ::unlink(temp_.c_str());
    DisarmTempRemoval();
  }
}

Result<void> OutputFile::Write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("write", path_, errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> OutputFile::Commit() {
  int fd = fd_;
  fd_ = -1;
  if (!temp_.empty() && ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(SysError("write", path_, err));
  }
  if (::close(fd) != 0) return std::unexpected(SysError("close", path_, errno));
  if (!temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0)
    return std::unexpected(SysError("rename", path_, errno));
  if (!temp_.empty()) DisarmTempRemoval();
  committed_ = true;
  return {};
}

}  // namespace quillet::commands
