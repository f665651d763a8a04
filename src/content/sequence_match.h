#pragma once
// The longest common subsequence of two sequences, as pairs of positions: what the page edit
// uses to find blocks that stayed, and characters that stayed within a block's text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet::content {

// a_to_b[i] = j (and b_to_a[j] = i) for the elements that stay, by `same(i, j)`. The common
// prefix and suffix are matched first; the middle only when it has at most `limit` pairs to
// compare (beyond that it is taken as replaced whole). Returns the number of matches.
template <class Same>
std::size_t MatchSequences(std::size_t n, std::size_t m, Same same, std::size_t limit,
                           std::vector<int>& a_to_b, std::vector<int>& b_to_a) {
  a_to_b.assign(n, -1);
  b_to_a.assign(m, -1);
  std::size_t matched = 0;
  auto link = [&](std::size_t i, std::size_t j) {
    a_to_b[i] = static_cast<int>(j);
    b_to_a[j] = static_cast<int>(i);
    ++matched;
  };
  std::size_t prefix = 0;
  while (prefix < n && prefix < m && same(prefix, prefix)) link(prefix, prefix), ++prefix;
  std::size_t suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix && same(n - 1 - suffix, m - 1 - suffix)) {
    link(n - 1 - suffix, m - 1 - suffix);
    ++suffix;
  }
  const std::size_t a = n - prefix - suffix, b = m - prefix - suffix;
  if (a == 0 || b == 0 || a * b > limit) return matched;
  // lengths[i][j]: the LCS of the middles' tails from i and from j.
  std::vector<std::uint32_t> lengths((a + 1) * (b + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
    return lengths[i * (b + 1) + j];
  };
  for (std::size_t i = a; i-- > 0;) {
    for (std::size_t j = b; j-- > 0;) {
      at(i, j) = same(prefix + i, prefix + j) ? at(i + 1, j + 1) + 1
                                              : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  for (std::size_t i = 0, j = 0; i < a && j < b;) {
    if (same(prefix + i, prefix + j)) {
      link(prefix + i, prefix + j);
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return matched;
}

}  // namespace quillet::content
