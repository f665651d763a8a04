#include <algorithm>

#include "cli/tree.h"

namespace quillet::cli::detail {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Edit distance over bytes with one rolling row.
std::size_t Levenshtein(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t up = row[j];
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + cost});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> SuggestionsFor(const Command& root, std::string_view word) {
  std::vector<std::string> out;
  const std::string typed = Lower(word);
  for (const auto& child : root.children()) {
    if (!IsAvailable(*child)) continue;
    std::string name = Lower(child->Name());
    if (Levenshtein(typed, name) <= 2 || name.starts_with(typed)) out.push_back(child->Name());
  }
  return out;
}

}  // namespace quillet::cli::detail
