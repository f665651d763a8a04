#pragma once
// The lines of a program's output, each without its newline (a last line without one is
// dropped: output lines end in a newline).
#include <string>
#include <vector>

namespace quillet::testing {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

}  // namespace quillet::testing
