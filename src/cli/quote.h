#pragma once
// %q for the parser's own messages. The framework depends on core only, so it carries its
// own copy of the quoting rule (Go's strconv.Quote).
#include <string>
#include <string_view>

namespace quillet::cli {

std::string Quote(std::string_view s);

}  // namespace quillet::cli
