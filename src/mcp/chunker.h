#pragma once
// Cutting a long text into replies under a size cap, at the places given (where top-level
// blocks start), so that no chunk splits a block unless one block alone is over the cap.
// Sizes are counted as the reply's JSON text counts them: an escaped newline or quote is two
// characters, a character outside the basic plane two (as UTF-16 counts it).
#include <cstddef>
#include <string_view>
#include <vector>

namespace quillet::mcp {

// What `text`'s bytes from `begin` to `end` take inside a JSON string.
std::size_t EscapedLength(std::string_view text);

// The end of the chunk that starts at `begin`: the furthest of `cuts` (ascending offsets)
// whose text fits in `budget`; when not even the first block fits, the last line end (else
// character boundary) that does. Always past `begin` while text remains.
std::size_t ChunkEnd(std::string_view text, const std::vector<std::size_t>& cuts, std::size_t begin,
                     std::size_t budget);

}  // namespace quillet::mcp
