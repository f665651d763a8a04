#include "content/sequence_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillet::content {
namespace {

std::size_t LcsByTable(const KeySequence& a, const KeySequence& b) {
  std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    }
  }
  return t[0][0];
}

// Whether the links are a common subsequence, counted right.
void ExpectCommonSubsequence(const KeySequence& a, const KeySequence& b,
                             const std::vector<int>& a_to_b, const std::vector<int>& b_to_a,
                             std::size_t matched) {
  std::size_t links = 0;
  int last = -1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a_to_b[i] < 0) continue;
    ++links;
    ASSERT_GT(a_to_b[i], last);
    last = a_to_b[i];
    ASSERT_EQ(a[i], b[a_to_b[i]]);
    ASSERT_EQ(b_to_a[a_to_b[i]], static_cast<int>(i));
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (b_to_a[j] >= 0) ASSERT_EQ(a_to_b[b_to_a[j]], static_cast<int>(j));
  }
  ASSERT_EQ(links, matched);
}

// Random pairs: both diffs give a common subsequence, Myers alone a longest one, and
// CommonLengthWithin agrees with the table.
TEST(SequenceDiffTest, MatchesAreACommonSubsequenceAndMyersALongestOne) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const std::uint32_t symbols = 2 + random() % 4;
    KeySequence a(random() % 30), b(random() % 30);
    for (auto& k : a) k = random() % symbols;
    for (auto& k : b) k = random() % symbols;
    const std::size_t lcs = LcsByTable(a, b);
    std::vector<int> a_to_b, b_to_a;
    const std::size_t anchored = DiffSequences(a, b, a_to_b, b_to_a);
    ExpectCommonSubsequence(a, b, a_to_b, b_to_a, anchored);
    const std::size_t shortest = ShortestDiff(a, b, a_to_b, b_to_a);
    ExpectCommonSubsequence(a, b, a_to_b, b_to_a, shortest);
    ASSERT_EQ(shortest, lcs);
    std::string sa(a.begin(), a.end()), sb(b.begin(), b.end());
    for (char& c : sa) c = static_cast<char>('a' + c);
    for (char& c : sb) c = static_cast<char>('a' + c);
    const auto within = CommonLengthWithin(sa, sb, sa.size() + sb.size(), 1'000'000);
    ASSERT_TRUE(within);
    ASSERT_EQ(*within, lcs);
    // A bound below the real distance gives nothing.
    const std::size_t distance = sa.size() + sb.size() - 2 * lcs;
    if (distance > 0) EXPECT_FALSE(CommonLengthWithin(sa, sb, distance - 1, 1'000'000));
  }
}

}  // namespace
}  // namespace quillet::content
