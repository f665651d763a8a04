/*
 * Pairs equal elements of two sequences in order, as two index maps that mirror each other and
 * hold -1 where an element has no partner. InternKeys turns strings into numbers, so that
 * comparing two elements is one integer comparison. DiffSequences and ShortestDiff run a Differ
 * over such keys, the first splitting at keys that occur once on each side, the second going
 * straight for a shortest edit path. CommonLengthWithin stands apart: it compares bytes, builds no
 * maps and returns only a length.
 */
#include "content/sequence_diff.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace quillet::content {

namespace {

// Beyond this many steps of one bisection, a range is taken as replaced whole; the caller
// then sees a large change and says so before writing it.
constexpr std::size_t kBisectBudget = 400'000'000;

// Works on half-open ranges that only shrink or split, so no index is linked twice and links never
// cross. An object serves one Run, since matched_ is not reset.
class Differ {
 public:
  Differ(const KeySequence& a, const KeySequence& b, std::vector<int>& a_to_b,
         std::vector<int>& b_to_a)
      : a_(a), b_(b), a_to_b_(a_to_b), b_to_a_(b_to_a) {}

  std::size_t Run(bool anchors) {
    a_to_b_.assign(a_.size(), -1);
    b_to_a_.assign(b_.size(), -1);
    if (anchors) {
      Patience(0, a_.size(), 0, b_.size());
    } else {
      Myers(0, a_.size(), 0, b_.size());
    }
    return matched_;
  }

 private:
  void Link(std::size_t i, std::size_t j) {
    a_to_b_[i] = static_cast<int>(j);
    b_to_a_[j] = static_cast<int>(i);
    ++matched_;
  }

  // Links the common prefix and suffix of the range and narrows it to what lies between.
  void Trim(std::size_t& a0, std::size_t& a1, std::size_t& b0, std::size_t& b1) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) Link(a0++, b0++);
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) Link(--a1, --b1);
  }

  void Patience(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    Trim(a0, a1, b0, b1);
    if (a0 == a1 || b0 == b1) return;
    struct Seen {
      std::uint32_t in_a = 0, in_b = 0;
      std::size_t at_a = 0, at_b = 0;
    };
    // The position kept for a key is its last one, so it identifies the key only while the count
    // on that side is 1.
    std::unordered_map<std::uint32_t, Seen> seen;
    seen.reserve((a1 - a0) + (b1 - b0));
    for (std::size_t i = a0; i < a1; ++i) {
      Seen& s = seen[a_[i]];
      ++s.in_a;
      s.at_a = i;
    }
    for (std::size_t j = b0; j < b1; ++j) {
      Seen& s = seen[b_[j]];
      ++s.in_b;
      s.at_b = j;
    }
    // Lines once on each side, in the order of `a`; the longest run increasing in `b` too.
    std::vector<std::pair<std::size_t, std::size_t>> unique;
    for (std::size_t i = a0; i < a1; ++i) {
      const Seen& s = seen[a_[i]];
      if (s.in_a == 1 && s.in_b == 1) unique.emplace_back(i, s.at_b);
    }
    if (unique.empty()) {
      Myers(a0, a1, b0, b1);
      return;
    }
    // With positions 5, 1, 3, 4 in `b`, tails goes [0], [1], [1, 2], [1, 2, 3], as the entry at 1
    // replaces the one at 5. Following `before` back from 3 gives 3, 2, 1, and entry 0 is no
    // anchor.
    std::vector<std::size_t> tails;  // index into `unique` of the smallest tail per length
    std::vector<int> before(unique.size(), -1);
    for (std::size_t u = 0; u < unique.size(); ++u) {
      const auto place =
          std::lower_bound(tails.begin(), tails.end(), unique[u].second,
                           [&](std::size_t t, std::size_t j) { return unique[t].second < j; });
      if (place != tails.begin()) before[u] = static_cast<int>(*(place - 1));
      if (place == tails.end()) {
        tails.push_back(u);
      } else {
        *place = u;
      }
    }
    std::vector<std::size_t> anchors;
    for (int u = static_cast<int>(tails.back()); u >= 0; u = before[u]) anchors.push_back(u);
    std::reverse(anchors.begin(), anchors.end());
    std::size_t i = a0, j = b0;
    // A key repeated in the whole range may be unique within a gap between anchors, so each gap is
    // searched afresh. The anchor itself is left out, so the gaps get smaller and the recursion
    // ends.
    for (const std::size_t u : anchors) {
      Patience(i, unique[u].first, j, unique[u].second);
      Link(unique[u].first, unique[u].second);
      i = unique[u].first + 1;
      j = unique[u].second + 1;
    }
    Patience(i, a1, j, b1);
  }

  void Myers(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    Trim(a0, a1, b0, b1);
    if (a0 == a1 || b0 == b1) return;
    std::size_t x = 0, y = 0;
    // On false, what Trim left keeps the -1 that Run set on both sides.
    if (!Bisect(a0, a1, b0, b1, x, y)) return;  // nothing in common worth the cost
    Myers(a0, x, b0, y);
    Myers(x, a1, y, b1);
  }

  // A point (x, y) on a shortest edit path of the range, found by running the path from both
  // ends until they meet (Myers 1986, as diff-match-patch does it).
  bool Bisect(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, std::size_t& split_x,
              std::size_t& split_y) {
    // Trim has left at least one element on each side, so max_d is at least 1. The numbers are
    // signed because diagonals k = x - y go below zero; offset shifts them to valid indexes.
    const long n = static_cast<long>(a1 - a0), m = static_cast<long>(b1 - b0);
    const long max_d = (n + m + 1) / 2;
    const long offset = max_d;
    const long length = 2 * max_d + 2;
    std::vector<long> v1(length, -1), v2(length, -1);
    // Seeds round d = 0, where diagonal 0 takes its x from diagonal 1 and so starts at 0.
    v1[offset + 1] = 0;
    v2[offset + 1] = 0;
    const long delta = n - m;
    // With an odd delta the paths first meet during a forward step, with an even one during a
    // backward step, so only one of the loops tests for it.
    const bool front = (delta % 2) != 0;
    long k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    std::size_t steps = 0;
    auto A = [&](long x) { return a_[a0 + static_cast<std::size_t>(x)]; };
    auto B = [&](long y) { return b_[b0 + static_cast<std::size_t>(y)]; };
    for (long d = 0; d < max_d; ++d) {
      steps += static_cast<std::size_t>(2 * d + 2);
      if (steps > kBisectBudget) return false;
      for (long k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
        const long k1_offset = offset + k1;
        long x1 = (k1 == -d || (k1 != d && v1[k1_offset - 1] < v1[k1_offset + 1]))
                      ? v1[k1_offset + 1]
                      : v1[k1_offset - 1] + 1;
        long y1 = x1 - k1;
        while (x1 < n && y1 < m && A(x1) == B(y1)) ++x1, ++y1, ++steps;
        v1[k1_offset] = x1;
        if (x1 > n) {
          k1end += 2;
        } else if (y1 > m) {
          k1start += 2;
        } else if (front) {
          // The backward path counts from the far corner, so its diagonal is delta - k1: with n =
          // 5 and m = 4, forward 0 is backward 1. Its x is a distance from the end, hence n - v2
          // in the test.
          const long k2_offset = offset + delta - k1;
          if (k2_offset >= 0 && k2_offset < length && v2[k2_offset] != -1 &&
              x1 >= n - v2[k2_offset]) {
            split_x = a0 + static_cast<std::size_t>(x1);
            split_y = b0 + static_cast<std::size_t>(y1);
            return true;
          }
        }
      }
      for (long k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
        const long k2_offset = offset + k2;
        long x2 = (k2 == -d || (k2 != d && v2[k2_offset - 1] < v2[k2_offset + 1]))
                      ? v2[k2_offset + 1]
                      : v2[k2_offset - 1] + 1;
        long y2 = x2 - k2;
        while (x2 < n && y2 < m && A(n - x2 - 1) == B(m - y2 - 1)) ++x2, ++y2, ++steps;
        v2[k2_offset] = x2;
        if (x2 > n) {
          k2end += 2;
        } else if (y2 > m) {
          k2start += 2;
        } else if (!front) {
          const long k1_offset = offset + delta - k2;
          if (k1_offset >= 0 && k1_offset < length && v1[k1_offset] != -1) {
            const long x1 = v1[k1_offset];
            const long y1 = offset + x1 - k1_offset;
            if (x1 >= n - x2) {
              split_x = a0 + static_cast<std::size_t>(x1);
              split_y = b0 + static_cast<std::size_t>(y1);
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  const KeySequence& a_;
  const KeySequence& b_;
  std::vector<int>& a_to_b_;
  std::vector<int>& b_to_a_;
  std::size_t matched_ = 0;
};

}  // namespace

// Anchoring can match fewer elements than ShortestDiff: for u r r r against r r r u it links the
// unique u alone and returns 1, where the shortest path keeps the three r.
std::size_t DiffSequences(const KeySequence& a, const KeySequence& b, std::vector<int>& a_to_b,
                          std::vector<int>& b_to_a) {
  return Differ(a, b, a_to_b, b_to_a).Run(true);
}

std::size_t ShortestDiff(const KeySequence& a, const KeySequence& b, std::vector<int>& a_to_b,
                         std::vector<int>& b_to_a) {
  return Differ(a, b, a_to_b, b_to_a).Run(false);
}

void InternKeys(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                KeySequence& a_keys, KeySequence& b_keys) {
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  numbers.reserve(a.size() + b.size());
  auto number = [&](std::string_view key) {
    // The size is read before the insertion, so new keys get 0, 1, 2 and a repeated key keeps its
    // number: x y x and y z become 0 1 0 and 1 2. Numbers from different calls are not comparable.
    return numbers.try_emplace(key, static_cast<std::uint32_t>(numbers.size())).first->second;
  };
  a_keys.clear();
  b_keys.clear();
  a_keys.reserve(a.size());
  b_keys.reserve(b.size());
  for (std::string_view key : a) a_keys.push_back(number(key));
  for (std::string_view key : b) b_keys.push_back(number(key));
}

std::optional<std::size_t> CommonLengthWithin(std::string_view a, std::string_view b,
                                              std::size_t max_edits, std::size_t budget) {
  // Myers' greedy forward pass: the furthest x on each diagonal k = x - y after d edits (-1:
  // not reached), moves that leave the grid not taken.
  const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
  // Deleting all of `a` and inserting all of `b` is the worst case, so a larger max_edits need not
  // enlarge the vector.
  const long limit = static_cast<long>(std::min<std::size_t>(max_edits, a.size() + b.size()));
  std::vector<long> v(static_cast<std::size_t>(2 * limit + 3), -1);
  const long offset = limit + 1;
  std::size_t steps = 0;
  for (long d = 0; d <= limit; ++d) {
    for (long k = -d; k <= d; k += 2) {
      if (k < -m || k > n) continue;
      long x = -1;
      if (d == 0) x = 0;
      // Only diagonals the previous round could reach count; a step down keeps x, so y = x - k
      // must still fit in `b`.
      if (k + 1 <= d - 1 && v[offset + k + 1] >= 0 && v[offset + k + 1] - k <= m) {
        x = v[offset + k + 1];  // one down
      }
      if (k - 1 >= -(d - 1) && v[offset + k - 1] >= 0 && v[offset + k - 1] + 1 <= n) {
        x = std::max(x, v[offset + k - 1] + 1);  // one right
      }
      if (x < 0) {
        v[offset + k] = -1;
        continue;
      }
      long y = x - k;
      while (x < n && y < m && a[x] == b[y]) ++x, ++y, ++steps;
      v[offset + k] = x;
      // An edit uses one byte of one string, a shared byte one of each, so n + m - d is twice the
      // shared length: "abc" and "abd" need d = 2, giving (3 + 3 - 2) / 2 = 2. Two empty strings
      // return 0 in the first round.
      if (x >= n && y >= m) return static_cast<std::size_t>((n + m - d) / 2);
      if (++steps > budget) return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace quillet::content
