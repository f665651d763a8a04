#pragma once

namespace quillet::util {

// Whether a code point prints as itself: letters, marks, numbers, punctuation, symbols and
// the ASCII space. Other spaces, controls, format characters, private-use and unassigned
// code points do not.
bool IsPrintable(char32_t r);

}  // namespace quillet::util
