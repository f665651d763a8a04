#pragma once
// The one PATH search of the program (the editor, the URL opener). Only absolute entries
// count: an empty entry (which a shell reads as ".") or a relative one would run whatever
// file of that name lies in the working directory.
#include <string>
#include <string_view>

namespace quillet::util {

// The executable regular file `name` in the first absolute directory of `path_list` that
// holds one; empty when there is none. A name with a slash is not searched for.
std::string FindOnPath(std::string_view path_list, std::string_view name);

// `path_list` without its empty and relative entries, for a child that searches PATH itself.
std::string AbsolutePathEntries(std::string_view path_list);

}  // namespace quillet::util
