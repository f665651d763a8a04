#pragma once
// Text from the service on its way to a terminal. A title or message may carry escape
// sequences (retitle the window, write the clipboard, clear the screen), a carriage return
// that overwrites the line, or bidirectional controls that reorder what follows; each is
// shown in a visible escaped form instead, so the terminal never acts on it.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::util {

enum class LineBreaks { kEscape, kKeep };

// `text` with C0 controls (but tab, and newline with kKeep), DEL and bytes that are not
// UTF-8 written as `\x1b`, and C1 and bidirectional controls as `\u009b`, `\u202e`.
// The result holds no control but tab and newline, so cutting it anywhere on a character
// boundary cannot leave an escape sequence open. Already safe text comes back unchanged.
std::string SafeText(std::string_view text, LineBreaks breaks = LineBreaks::kEscape);

// Whether `code` is a C1 control or a bidirectional embedding, override or isolate.
bool IsHiddenControl(char32_t code);

// At most `max_chars` code points of `text`, with "…" in place of the rest.
std::string ClipText(std::string_view text, std::size_t max_chars);

}  // namespace quillet::util
