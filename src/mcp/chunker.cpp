/*
 * Measures text by its cost inside a JSON string and picks where a chunk ends. ChunkEnd walks
 * forward from the start, adding up byte costs until the budget is spent, and remembers the last
 * cut, line end and character boundary it passed.
 */
#include "mcp/chunker.h"

#include <algorithm>

namespace quillet::mcp {

namespace {

std::size_t ByteCost(unsigned char c) {
  if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f')
    return 2;
  if (c < 0x20) return 6;
  if (c >= 0x80 && c < 0xC0) return 0;  // continuation bytes: the character counted at its lead
  // Four bytes of UTF-8 cost 2 + 0 + 0 + 0 here, a two-byte character 1 + 0.
  if (c >= 0xF0) return 2;              // outside the basic plane: a surrogate pair
  return 1;
}

}  // namespace

std::size_t EscapedLength(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += ByteCost(c);
  return n;
}

std::size_t ChunkEnd(std::string_view text, const std::vector<std::size_t>& cuts, std::size_t begin,
                     std::size_t budget) {
  if (begin >= text.size()) return text.size();
  std::size_t used = 0;
  std::size_t pos = begin;
  std::size_t best = begin;
  // Strictly after `begin`: a cut at the start itself would give an empty chunk.
  auto next_cut = std::upper_bound(cuts.begin(), cuts.end(), begin);
  std::size_t last_line = begin;
  std::size_t last_char = begin;
  while (pos < text.size()) {
    const std::size_t cost = ByteCost(static_cast<unsigned char>(text[pos]));
    if (used + cost > budget) break;
    used += cost;
    ++pos;
    const bool at_char =
        pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
    if (at_char) last_char = pos;
    if (at_char && text[pos - 1] == '\n') last_line = pos;
    while (next_cut != cuts.end() && *next_cut < pos) ++next_cut;
    // The end of the text counts as a cut, so a rest that fits goes out whole.
    if (pos == text.size() || (next_cut != cuts.end() && *next_cut == pos)) best = pos;
  }
  if (best > begin) return best;
  if (last_line > begin) return last_line;
  if (last_char > begin) return last_char;
  // Not one character fits: take one all the same, so that the reading moves on.
  std::size_t end = begin + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

}  // namespace quillet::mcp
