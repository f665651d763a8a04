/*
 * Finds, locks, reads and replaces the JSON file that holds the profiles, and answers which
 * profile is current. A change runs as ConfigLock::Acquire, Load, edit, Save, with the lock held
 * throughout; Load and Save do not take it themselves. Two layouts live side by side in Config:
 * named profiles, and the older single token, which is shown as a profile called "default" until
 * MigrateToProfiles moves it.
 */
#include "config/config.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "config/save_seam.h"
#include "util/atomic_file.h"
#include "util/os_error.h"
#include "util/path.h"
#include "util/read_file.h"

namespace quillet::config {

namespace internal {
// Null skips the hook in ReplaceFile. It lies outside the unnamed namespace so that code including
// save_seam.h can set it.
BeforeRenameHook before_rename = nullptr;
}  // namespace internal

namespace {

constexpr const char* kDefaultProfile = "default";

using util::SysError;

// Trailing slashes of `base` are dropped but a lone "/" is kept: "/home/a//" and "x" give
// "/home/a/x", "/" and "x" give "/x". An empty base leaves `rest` relative.
std::string Join(std::string_view base, std::string_view rest) {
  if (base.empty()) return std::string(rest);
  std::string out(base);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.back() != '/') out += '/';
  out += rest;
  return out;
}

// mkdir -p: every missing directory is created with `mode`; existing ones stay as they are.
Result<void> MakeDirs(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(SysError("mkdir", dir, ENOTDIR));
  }
  const std::string parent = util::DirName(dir);
  // The recursion stops at "/", at "." and where a path is its own parent.
  if (parent != dir && parent != "." && parent != "/") {
    if (auto r = MakeDirs(parent, mode); !r) return r;
  }
  // EEXIST counts as success because another run may create the directory between the stat above
  // and this call.
  if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST)
    return std::unexpected(SysError("mkdir", dir, errno));
  return {};
}

// The new text replaces the file whole (see util::AtomicFile); a new file is private.
Result<void> ReplaceFile(const std::string& path, const std::string& text) {
  auto file = util::AtomicFile::Create(path, 0600);
  if (!file) return std::unexpected(file.error());
  if (auto r = file->Write(text); !r) return r;
  // An error from the hook returns before Commit, as a failed write does.
  if (internal::before_rename != nullptr) {
    if (auto r = internal::before_rename(file->temp_path()); !r) return r;
  }
  return file->Commit();
}

Profile FromOlderFields(const Config& cfg) {
  return Profile{cfg.token, cfg.workspace_name, cfg.workspace_id, cfg.bot_id, {}};
}

}  // namespace

std::vector<std::string> Config::ListProfiles() const {
  std::vector<std::string> names;
  if (!profiles.empty()) {
    for (const auto& entry : profiles) names.push_back(entry.first);
  } else if (!token.empty()) {
    names.emplace_back(kDefaultProfile);
  }
  return names;
}

const Profile* Config::GetCurrentProfile() const {
  if (!profiles.empty()) {
    // An empty current_profile means "default". A name that is not stored falls through to the
    // older fields below.
    const std::string name = current_profile.empty() ? kDefaultProfile : current_profile;
    if (auto it = profiles.find(name); it != profiles.end()) return &it->second;
  }
  if (!token.empty()) {
    // The result points into this Config, so the next call that takes this path overwrites it.
    legacy_ = FromOlderFields(*this);
    return &legacy_;
  }
  return nullptr;
}

void Config::SetProfile(const std::string& name, Profile profile) {
  profiles[name] = std::move(profile);
}

void Config::MigrateToProfiles() {
  // Stored profiles win: with any present, the older fields are left as they are.
  if (token.empty() || !profiles.empty()) return;
  // The copy must come before the clearing below, or the token would be lost.
  profiles = {{kDefaultProfile, FromOlderFields(*this)}};
  current_profile = kDefaultProfile;
  token.clear();
  workspace_name.clear();
  workspace_id.clear();
  bot_id.clear();
}

std::string ConfigDir(const Context& ctx) {
  const std::string xdg = ctx.Env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return Join(xdg, "quillet");
  return Join(ctx.Env("HOME"), ".config/quillet");
}

std::string ConfigPath(const Context& ctx) { return Join(ConfigDir(ctx), "config.json"); }

namespace {

bool HoldsTokens(const Config& cfg) {
  if (!cfg.token.empty()) return true;
  for (const auto& [name, profile] : cfg.profiles)
    if (!profile.token.empty()) return true;
  return false;
}

// Tokens are secrets: a file that others may read is kept as it is (its mode may be
// deliberate) but the user is told, with the fix.
void WarnIfReadableByOthers(const Context& ctx, const std::string& path, const Config& cfg) {
  // 044 covers read permission for group and others: mode 0640 leaves 040 and warns, 0600 leaves 0
  // and does not.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || (st.st_mode & 044) == 0 || !HoldsTokens(cfg)) return;
  ctx.Err() << "Warning: " << path << " holds tokens and can be read by other users; "
            << "fix it with: chmod 600 " << path << "\n";
}

}  // namespace

Result<ConfigLock> ConfigLock::Acquire(const Context& ctx) {
  if (auto r = MakeDirs(ConfigDir(ctx), 0700); !r) return std::unexpected(r.error());
  // The lock sits on a file of its own because Save replaces the config by rename; a lock on the
  // config would stay with the replaced file.
  const std::string path = ConfigPath(ctx) + ".lock";
  ConfigLock lock;
  lock.fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.fd_ < 0) return std::unexpected(SysError("open", path, errno));
  while (flock(lock.fd_, LOCK_EX) != 0) {
    // A signal can interrupt the wait for another run's lock; that is no failure, so the wait
    // starts again.
    if (errno != EINTR) return std::unexpected(SysError("lock", path, errno));
  }
  // Moving into the result sets the local fd_ to -1, so its destructor does not release the lock.
  return lock;
}

ConfigLock::~ConfigLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

Result<Config> Load(const Context& ctx) {
  const std::string path = ConfigPath(ctx);
  auto text = util::ReadWholeFile(path);
  if (!text) return std::unexpected(text.error());
  auto decoded = Decode(*text);
  if (decoded) WarnIfReadableByOthers(ctx, path, *decoded);
  return decoded;
}

Result<void> Save(const Context& ctx, const Config& cfg) {
  if (auto r = MakeDirs(ConfigDir(ctx), 0700); !r) return r;
  return ReplaceFile(ConfigPath(ctx), Encode(cfg));
}

}  // namespace quillet::config
