/*
 * Splits paths purely as text, without asking the file system: both functions drop trailing
 * slashes, then cut at the last slash left.
 */
#include "util/path.h"

namespace quillet::util {
namespace {

// A path of nothing but slashes shrinks to "/", not to an empty view.
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string BaseName(std::string_view path) {
  if (path.empty()) return ".";
  path = WithoutTrailingSlashes(path);
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirName(std::string_view path) {
  path = WithoutTrailingSlashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // "/b" has its slash at 0, so one character is kept: the root. "a//b" is cut to "a/", which the
  // second trim makes "a".
  return std::string(WithoutTrailingSlashes(path.substr(0, slash == 0 ? 1 : slash)));
}

}  // namespace quillet::util
