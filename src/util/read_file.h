#pragma once
#include <string>

#include "core/error.h"

namespace quillet::util {

// The whole file. Errors read "open PATH: no such file or directory", "read PATH: is a
// directory" and the like.
Result<std::string> ReadWholeFile(const std::string& path);

}  // namespace quillet::util
