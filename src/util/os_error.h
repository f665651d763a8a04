#pragma once
// The system's reason for a failed call, in the form every message of this program uses.
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::util {

// strerror text with its first letter in lower case ("no such file or directory"), so that
// it reads as the end of a sentence; a leading acronym ("RPC …") keeps its capitals.
std::string ErrnoText(int err);

// "open /path: no such file or directory": the operation, the path and the reason.
Error SysError(std::string_view op, std::string_view path, int err,
               ErrorKind kind = ErrorKind::kGeneric);

}  // namespace quillet::util
