#pragma once
// Parts of a path, as the shell's basename and dirname give them.
#include <string>
#include <string_view>

namespace quillet::util {

// The last element: "a/b/" → "b", "" → ".", "///" → "/".
std::string BaseName(std::string_view path);

// Everything before the last element: "/a/b" → "/a", "b" → ".", "/b" → "/", "a/b/" → "a".
std::string DirName(std::string_view path);

}  // namespace quillet::util
