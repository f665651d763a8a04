#include <string>
#include <string_view>
#include <vector>

#include "cli/tree.h"

namespace quillet::cli::detail {
namespace {

// The argument placeholders of a Use line: "view <page-id|url> [text]" → "<page-id|url>",
// "[text]".
std::vector<std::string_view> Placeholders(std::string_view use) {
  std::vector<std::string_view> out;
  std::size_t i = use.find(' ');
  while (i != std::string_view::npos && i < use.size()) {
    const std::size_t start = use.find_first_of("<[", i);
    if (start == std::string_view::npos) break;
    const std::size_t end = use.find_first_of(">]", start);
    if (end == std::string_view::npos) break;
    out.push_back(use.substr(start, end - start + 1));
    i = end + 1;
  }
  return out;
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace

Result<void> CheckIdArguments(const Command& cmd, const std::vector<std::string>& args) {
  const auto placeholders = Placeholders(cmd.use);
  if (placeholders.empty()) return {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A placeholder with "..." stands for every argument from its place on.
    std::string_view placeholder;
    if (i < placeholders.size()) {
      placeholder = placeholders[i];
    } else if (placeholders.back().find("...") != std::string_view::npos) {
      placeholder = placeholders.back();
    } else {
      break;
    }
    // Only required ones: an optional argument given empty may mean "none" on purpose.
    if (placeholder.front() == '<' && placeholder.find("id") != std::string_view::npos &&
        IsBlank(args[i]))
      return Fail("empty or blank ID for " + std::string(placeholder));
  }
  return {};
}

}  // namespace quillet::cli::detail
