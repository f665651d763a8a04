#pragma once
// The environment of a program this one starts: the run's variables (Context::env, not the
// process's), as the null-ended "KEY=value" array that posix_spawn takes.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillet::util {

class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::map<std::string, std::string, std::less<>>& env) {
    entries_.reserve(env.size());
    for (const auto& [key, value] : env) entries_.push_back(key + "=" + value);
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

  char** envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;  // into entries_, which never grows again
};

}  // namespace quillet::util
