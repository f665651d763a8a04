#pragma once
// One answer line from standard input, as the prompts of `auth` and `page edit` read it.
#include <istream>
#include <optional>
#include <string>

namespace quillet::commands {

// The next line without its newline, trimmed of surrounding white space. A last line without
// a newline counts; end of input and a line longer than 64 KiB give nothing.
std::optional<std::string> ReadAnswerLine(std::istream& in);

}  // namespace quillet::commands
