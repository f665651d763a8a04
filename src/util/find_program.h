#pragma once
#include <string>
#include <string_view>

namespace quillet::util {

// The executable file NAME in the directories of PATH_LIST (a PATH value), empty when there
// is none. Relative entries, and empty ones (which mean "."), are skipped: a program started
// for the user must not be whatever file of that name lies in the working directory.
std::string FindOnPath(std::string_view path_list, std::string_view name);

// PATH_LIST without its empty and relative entries, for a child that searches PATH itself
// (the shell an editor setting with arguments runs in).
std::string AbsolutePathEntries(std::string_view path_list);

}  // namespace quillet::util
