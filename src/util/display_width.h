#pragma once
// How many terminal columns text takes: East Asian wide and fullwidth characters (CJK, most
// emoji) two, combining marks, joiners and other format characters none, everything else one.
// A character and what attaches to it (marks, a variation selector, a skin tone, a joined
// emoji, the second half of a flag) form one unit, which is never cut apart.
//
// Our own range table rather than the C library's wcwidth: wcwidth answers only under a UTF-8
// locale the process must switch to (and the program runs in whatever locale it is given),
// and it measures code points one by one, so an emoji made wide by U+FE0F, a ZWJ sequence or
// a flag comes out at the wrong width.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::util {

std::size_t DisplayWidth(std::string_view s);

// Length in bytes of the longest prefix of `s` that takes at most `columns` columns and ends
// between two units.
std::size_t CutAtDisplayWidth(std::string_view s, std::size_t columns);

// `s` with spaces on the right up to `columns` columns (unchanged when it is as wide already).
std::string PadToDisplayWidth(std::string_view s, std::size_t columns);

}  // namespace quillet::util
