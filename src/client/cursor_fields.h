#pragma once
// The two members of a list reply that drive the cursor loop.
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::client {

struct CursorFields {
  bool has_more = false;    // false unless the member is the boolean true
  std::string next_cursor;  // empty unless the member is a string
};

CursorFields CursorFieldsOf(const boost::json::object& reply);

// The cursor fields of a reply still in text form, found by a quick pass over its structure
// (strings and brackets) instead of decoding it, so that the next page can be asked for
// while this one is decoded elsewhere. For well-formed text the result is what decoding
// would give; nothing when the pass cannot tell (text that is not plainly an object, a
// top-level key or cursor with escapes). The text itself is not checked: the caller decodes
// it in full later.
std::optional<CursorFields> SkimCursorFields(std::string_view reply_text);

// SkimCursorFields, or, when it cannot tell, the fields of the decoded reply (and the
// decoder's error for a malformed one).
Result<CursorFields> ReadCursorFields(std::string_view reply_text);

}  // namespace quillet::client
