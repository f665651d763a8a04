#pragma once
// Skipping over a nested JSON array or object without decoding it: only quotes, backslashes
// and brackets are looked at, 64 bytes at a time where the processor allows.
#include <cstddef>
#include <string_view>

namespace quillet::exporting {

// `from` is just past an opening '{' or '['. The position just past the bracket that closes
// it (brackets inside strings do not count), or npos when the text ends first. The text is
// not checked otherwise: well-formed text gives the right answer, malformed text some
// answer.
std::size_t SkipNested(std::string_view text, std::size_t from);

// The same, one byte at a time: the reference the fast form must agree with.
std::size_t SkipNestedBytewise(std::string_view text, std::size_t from);

}  // namespace quillet::exporting
