#pragma once
// Which elements of two sequences stay, for lists too long for a table of every pair: common
// lines that occur once on each side are taken as anchors in order (patience), and the ranges
// between them are compared with Myers' O(ND) difference in linear space, so the cost grows
// with the size of the change, not with the product of the lengths.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillet::content {

// Interned keys: equal elements carry equal numbers.
using KeySequence = std::vector<std::uint32_t>;

// a_to_b[i] = j (and b_to_a[j] = i) for the elements that stay. Returns their number.
std::size_t DiffSequences(const KeySequence& a, const KeySequence& b, std::vector<int>& a_to_b,
                          std::vector<int>& b_to_a);

// Myers alone: a longest common subsequence (the patience anchors of DiffSequences keep
// unique lines together at times at the cost of a longer diff).
std::size_t ShortestDiff(const KeySequence& a, const KeySequence& b, std::vector<int>& a_to_b,
                         std::vector<int>& b_to_a);

// The numbers of two lists of texts, equal texts getting equal numbers.
void InternKeys(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                KeySequence& a_keys, KeySequence& b_keys);

// The length of the longest common subsequence of `a` and `b` when they are at most
// `max_edits` insertions and deletions apart and finding that costs no more than `budget`
// steps; nothing otherwise.
std::optional<std::size_t> CommonLengthWithin(std::string_view a, std::string_view b,
                                              std::size_t max_edits, std::size_t budget);

}  // namespace quillet::content
