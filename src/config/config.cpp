#include "config/config.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "config/save_seam.h"

namespace quillet::config {

namespace internal {
BeforeRenameHook before_rename = nullptr;
}  // namespace internal

namespace {

constexpr const char* kDefaultProfile = "default";

// "open /path: no such file or directory": the operation, the path and the system's reason.
Error SysError(std::string_view op, const std::string& path, int err) {
  std::string reason = std::strerror(err);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return Error(std::string(op) + " " + path + ": " + reason);
}

std::string Join(std::string_view base, std::string_view rest) {
  if (base.empty()) return std::string(rest);
  std::string out(base);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.back() != '/') out += '/';
  out += rest;
  return out;
}

std::string ParentDir(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// mkdir -p: every missing directory is created with `mode`; existing ones stay as they are.
Result<void> MakeDirs(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(SysError("mkdir", dir, ENOTDIR));
  }
  const std::string parent = ParentDir(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (auto r = MakeDirs(parent, mode); !r) return r;
  }
  if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return std::unexpected(SysError("mkdir", dir, errno));
  return {};
}

Result<void> WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("write", path, errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Writes `text` beside `path` and renames it over `path`, so a reader or a crash sees
// either the old file or the new one, never a mix. An existing file keeps its mode.
Result<void> ReplaceFile(std::string path, const std::string& text) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, not the link itself.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  }
  bool existed = stat(path.c_str(), &st) == 0;
  const mode_t old_mode = existed ? (st.st_mode & 07777) : 0;

  std::string temp = ParentDir(path) + "/.config.json.tmp-XXXXXX";
  const int fd = mkstemp(temp.data());  // O_EXCL, mode 0600 less the umask
  if (fd < 0) return std::unexpected(SysError("open", path, errno));

  auto fail = [&](Error e) -> Result<void> {
    close(fd);
    unlink(temp.c_str());
    return std::unexpected(std::move(e));
  };
  if (existed && fchmod(fd, old_mode) != 0) return fail(SysError("chmod", temp, errno));
  if (auto r = WriteAll(fd, text, temp); !r) return fail(r.error());
  if (fsync(fd) != 0) return fail(SysError("sync", temp, errno));
  if (internal::before_rename != nullptr) {
    if (auto r = internal::before_rename(temp); !r) return fail(r.error());
  }
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return std::unexpected(SysError("close", temp, errno));
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    return std::unexpected(SysError("rename", path, err));
  }
  // Make the rename itself durable; the new file is in place either way.
  if (int dir_fd = open(ParentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return {};
}

Profile FromOlderFields(const Config& cfg) { return Profile{cfg.Token, cfg.WorkspaceName, cfg.WorkspaceID, cfg.BotID}; }

}  // namespace

std::vector<std::string> Config::ListProfiles() const {
  std::vector<std::string> names;
  if (!Profiles.empty()) {
    for (const auto& entry : Profiles) names.push_back(entry.first);
  } else if (!Token.empty()) {
    names.emplace_back(kDefaultProfile);
  }
  return names;
}

const Profile* Config::GetCurrentProfile() const {
  if (!Profiles.empty()) {
    const std::string name = CurrentProfile.empty() ? kDefaultProfile : CurrentProfile;
    if (auto it = Profiles.find(name); it != Profiles.end()) return &it->second;
  }
  if (!Token.empty()) {
    legacy_ = FromOlderFields(*this);
    return &legacy_;
  }
  return nullptr;
}

void Config::SetProfile(const std::string& name, Profile profile) { Profiles[name] = std::move(profile); }

void Config::MigrateToProfiles() {
  if (Token.empty() || !Profiles.empty()) return;
  Profiles = {{kDefaultProfile, FromOlderFields(*this)}};
  CurrentProfile = kDefaultProfile;
  Token.clear();
  WorkspaceName.clear();
  WorkspaceID.clear();
  BotID.clear();
}

std::string configDir(const Context& ctx) {
  const std::string xdg = ctx.Env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return Join(xdg, "quillet");
  return Join(ctx.Env("HOME"), ".config/quillet");
}

std::string configPath(const Context& ctx) { return Join(configDir(ctx), "config.json"); }

namespace {

bool HoldsTokens(const Config& cfg) {
  if (!cfg.Token.empty()) return true;
  for (const auto& [name, profile] : cfg.Profiles)
    if (!profile.Token.empty()) return true;
  return false;
}

// Tokens are secrets: a file that others may read is kept as it is (its mode may be
// deliberate) but the user is told, with the fix.
void WarnIfReadableByOthers(const Context& ctx, int fd, const std::string& path, const Config& cfg) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || (st.st_mode & 044) == 0 || !HoldsTokens(cfg)) return;
  ctx.Err() << "Warning: " << path << " holds tokens and can be read by other users; "
            << "fix it with: chmod 600 " << path << "\n";
}

}  // namespace

Result<ConfigLock> ConfigLock::Acquire(const Context& ctx) {
  if (auto r = MakeDirs(configDir(ctx), 0700); !r) return std::unexpected(r.error());
  const std::string path = configPath(ctx) + ".lock";
  ConfigLock lock;
  lock.fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.fd_ < 0) return std::unexpected(SysError("open", path, errno));
  while (flock(lock.fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(SysError("lock", path, errno));
  }
  return lock;
}

ConfigLock::~ConfigLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

Result<Config> Load(const Context& ctx) {
  const std::string path = configPath(ctx);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(SysError("open", path, errno));
  std::string text;
  char buf[16384];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return std::unexpected(SysError("read", path, err));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  auto decoded = Decode(text);
  if (decoded) WarnIfReadableByOthers(ctx, fd, path, *decoded);
  close(fd);
  return decoded;
}

Result<void> Save(const Context& ctx, const Config& cfg) {
  if (auto r = MakeDirs(configDir(ctx), 0700); !r) return r;
  return ReplaceFile(configPath(ctx), Encode(cfg));
}

}  // namespace quillet::config
