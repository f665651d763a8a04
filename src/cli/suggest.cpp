/*
 * Finds near misses for a mistyped command or flag by comparing lowercased names. Both lookups
 * accept up to two edits or a name the typed text begins; SuggestionsFor returns every match in
 * child order, while NearestFlag keeps a single best one.
 */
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
    // Holds the previous row's value at j - 1, which row[j - 1] loses once overwritten; up saves
    // the next one in time.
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

std::vector<std::string> SuggestionsFor(const Command& group, std::string_view word) {
  std::vector<std::string> out;
  const std::string typed = Lower(word);
  for (const auto& child : group.children()) {
    if (!IsAvailable(*child)) continue;
    std::string name = Lower(child->Name());
    // An empty word is a prefix of every name, so it brings back all available children.
    if (Levenshtein(typed, name) <= 2 || name.starts_with(typed)) out.push_back(child->Name());
  }
  return out;
}

std::string NearestFlag(const Command& cmd, std::string_view name) {
  auto flags = LocalFlagsForDisplay(cmd);
  auto inherited = InheritedFlagsForDisplay(cmd);
  flags.insert(flags.end(), inherited.begin(), inherited.end());
  const std::string typed = Lower(name);
  std::string best;
  std::size_t best_distance = 3;  // more than two edits away is no suggestion
  for (const auto& f : flags) {
    const std::string candidate = Lower(f.name);
    // For "lim" against "limit" this is 2, lowered to 1 below because it is a prefix.
    std::size_t d = Levenshtein(typed, candidate);
    // "--lim" means "--limit" as surely as a one-letter slip does.
    if (typed.size() >= 2 && candidate.starts_with(typed)) d = std::min<std::size_t>(d, 1);
    // Strict comparison lets the earlier flag win a tie, so the command's own flags beat inherited
    // ones.
    if (d < best_distance) {
      best_distance = d;
      best = f.name;
    }
  }
  return best;
}

}  // namespace quillet::cli::detail
