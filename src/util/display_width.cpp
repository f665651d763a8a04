/*
 * Measures, cuts and pads UTF-8 text by walking it unit by unit. NextUnit decodes one character,
 * takes in what attaches to it and returns the bytes and columns of the whole; DisplayWidth and
 * CutAtDisplayWidth both step by it, so they agree on where text may be split.
 */
#include "util/display_width.h"

#include <algorithm>

#include "util/utf8.h"

namespace quillet::util {
namespace {

struct CodeRange {
  char32_t first, last;
};

#include "util/display_width_ranges.inc"

template <std::size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t c) {
  // Finds the first range that starts after `c`; only the one before it can hold `c`. This needs
  // the ranges sorted and free of overlaps.
  auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                             [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != std::begin(ranges) && c <= std::prev(it)->last;
}

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool IsSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

std::size_t RuneWidth(const Rune& r) {
  if (!r.valid) return 1;
  const char32_t c = r.code;
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;  // controls move nothing visible
  if (c < 0x300) return 1;
  if (InRanges(kZeroWidthRanges, c)) return 0;
  return InRanges(kWideRanges, c) ? 2 : 1;
}

struct Unit {
  std::size_t bytes = 0;
  std::size_t width = 0;
};

// The unit starting at byte `i`: one character and everything that attaches to it.
Unit NextUnit(std::string_view s, std::size_t i) {
  const Rune base = DecodeRune(s, i);
  Unit u{base.size, RuneWidth(base)};
  bool flag_half = base.valid && IsRegionalIndicator(base.code);
  while (i + u.bytes < s.size()) {
    const Rune next = DecodeRune(s, i + u.bytes);
    if (!next.valid) break;
    if (next.code == kEmojiPresentation) {
      u.width = std::max<std::size_t>(u.width, 2);
    } else if (next.code == kZeroWidthJoiner) {
      u.bytes += next.size;
      if (i + u.bytes < s.size()) u.bytes += DecodeRune(s, i + u.bytes).size;  // the joined one
      // The joiner and the character after it are already counted in bytes and add no width: two
      // wide emoji joined take 2 columns, not 4.
      continue;
    } else if (flag_half && IsRegionalIndicator(next.code)) {
      u.width = 2;
      // A flag has two halves, so a third indicator is not taken as part of this one.
      flag_half = false;
    } else if (!(IsSkinTone(next.code) && u.width == 2) && RuneWidth(next) != 0) {
      break;
    }
    u.bytes += next.size;
  }
  return u;
}

}  // namespace

std::size_t DisplayWidth(std::string_view s) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < s.size();) {
    Unit u = NextUnit(s, i);
    width += u.width;
    i += u.bytes;
  }
  return width;
}

std::size_t CutAtDisplayWidth(std::string_view s, std::size_t columns) {
  std::size_t width = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    Unit u = NextUnit(s, i);
    // A unit that would overshoot is left out whole: two wide characters cut at 3 columns keep the
    // first, 2 columns wide.
    if (width + u.width > columns) break;
    width += u.width;
    i += u.bytes;
  }
  return i;
}

std::string PadToDisplayWidth(std::string_view s, std::size_t columns) {
  std::string out(s);
  const std::size_t width = DisplayWidth(s);
  if (width < columns) out.append(columns - width, ' ');
  return out;
}

}  // namespace quillet::util
