#pragma once
// The profile store: named tokens in one JSON file under the user's configuration directory.
#include <map>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/error.h"

namespace quillet::config {

struct Profile {
  std::string token;
  std::string workspace_name;
  std::string workspace_id;
  std::string bot_id;
  // The Notion-Version this profile's runs send; empty: the default (and no key in the file).
  std::string NotionVersion;
};

struct Config {
  std::string current_profile;
  std::map<std::string, Profile> profiles;  // ascending byte order of names
  // Older single-token layout.
  std::string token;
  std::string workspace_name;
  std::string workspace_id;
  std::string bot_id;

  std::vector<std::string> ListProfiles() const;
  // The stored current profile, or one made of the older fields; nullptr when neither.
  const Profile* GetCurrentProfile() const;
  void SetProfile(const std::string& name, Profile profile);
  void MigrateToProfiles();

 private:
  mutable Profile legacy_;  // backs GetCurrentProfile's older-layout result
};

std::string ConfigDir(const Context& ctx);
std::string ConfigPath(const Context& ctx);

// Held around load, change and save, so that runs at the same time (twelve logins at once)
// each add their change instead of overwriting each other's: an advisory lock on a file
// beside the config, released when the lock goes.
class ConfigLock {
 public:
  static Result<ConfigLock> Acquire(const Context& ctx);
  ConfigLock(ConfigLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ConfigLock& operator=(ConfigLock&&) = delete;
  ~ConfigLock();

 private:
  ConfigLock() = default;
  int fd_ = -1;
};

// On error the caller goes on with an empty Config where its command says so. A file that
// holds tokens and is readable by group or others gets a warning on stderr.
Result<Config> Load(const Context& ctx);
Result<void> Save(const Context& ctx, const Config& cfg);

// The file text Save writes (key order of the file format, no final newline).
std::string Encode(const Config& cfg);
Result<Config> Decode(std::string_view text);

}  // namespace quillet::config
