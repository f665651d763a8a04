#pragma once
// Small text helpers shared by every layer above core.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::util {

// %q: the text between double quotes with backslash escapes for quotes, backslashes and
// non-printable characters (Go's strconv.Quote rules).
std::string Quote(std::string_view s);

// Percent-encodes everything outside A-Z a-z 0-9 - . _ ~ so that a value put into a path
// segment or query value can never reach another endpoint.
std::string PathEscape(std::string_view s);

// Leading and trailing white space removed (ASCII and Unicode white space).
std::string_view TrimSpace(std::string_view s);

// Number of Unicode code points (invalid bytes count one each).
std::size_t CharCount(std::string_view s);

// Length of the longest prefix of `s` of at most `max_bytes` bytes that ends on a
// character boundary.
std::size_t CutAtCharBoundary(std::string_view s, std::size_t max_bytes);

// Pads `s` with spaces on the right to `width` characters (code points).
std::string PadRight(std::string_view s, std::size_t width);

std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
std::vector<std::string> Split(std::string_view s, char sep);

// Splits text into pieces of at most `max_units` UTF-16 code units, never inside a
// character (the service's per-item rich-text limit is 2000). Empty text gives one empty piece.
std::vector<std::string> SplitUtf16(std::string_view text, std::size_t max_units = 2000);

// The lines of `text` split at "\n" (a last line without one included, an empty text one
// empty line), viewing `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

// `line` without the spaces, tabs and carriage return at its end.
std::string_view TrimLineEnd(std::string_view line);

}  // namespace quillet::util
