#pragma once
// JSON text whose \u escapes name a lone UTF-16 surrogate (a high one not followed by a low
// one, or a low one alone): valid JSON by its grammar, but no Unicode text, so both of our
// decoders refuse the whole reply. Other readers take such an escape as U+FFFD; so do we, by
// mending the text before it is decoded again.
#include <cstddef>
#include <string>
#include <vector>

namespace quillet::util {

// Replaces each \u escape of a lone surrogate in `json_text` by \ufffd, in place (the escape
// keeps its length). The offsets of the escapes replaced, in order; empty when none was.
std::vector<std::size_t> MendLoneSurrogates(std::string& json_text);

}  // namespace quillet::util
