#pragma once
// The cursor fields of a query reply read from its text, so that the export's main thread can
// ask for the next page while a lane decodes this one.
#include <optional>
#include <string_view>

#include "client/cursor_fields.h"
#include "core/error.h"

namespace quillet::exporting {

// The cursor fields of a reply still in text form, found by a quick pass over its structure
// (strings and brackets) instead of decoding it, so that the next page can be asked for
// while this one is decoded elsewhere. For well-formed text the result is what decoding
// would give; nothing when the pass cannot tell (text that is not plainly an object, a
// top-level key or cursor with escapes). The text itself is not checked: the caller decodes
// it in full later.
std::optional<client::CursorFields> SkimCursorFields(std::string_view reply_text);

// SkimCursorFields, or, when it cannot tell, the fields of the decoded reply (and the
// decoder's error for a malformed one).
Result<client::CursorFields> ReadCursorFields(std::string_view reply_text);

}  // namespace quillet::exporting
