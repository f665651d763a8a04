/*
 * Searches a PATH value for a program, and filters such a value, keeping absolute directories only
 * and leaving their order unchanged.
 */
#include "util/find_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include "util/text.h"

namespace quillet::util {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // The regular-file test matters because a directory can pass X_OK too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindOnPath(std::string_view path_list, std::string_view name) {
  if (name.empty()) return {};
  for (const std::string& dir : Split(path_list, ':')) {
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::string AbsolutePathEntries(std::string_view path_list) {
  std::string out;
  for (const std::string& dir : Split(path_list, ':')) {
    if (dir.empty() || dir[0] != '/') continue;
    // The separator goes between kept entries only: "bin:/usr/bin::/bin" becomes "/usr/bin:/bin".
    if (!out.empty()) out += ':';
    out += dir;
  }
  return out;
}

}  // namespace quillet::util
