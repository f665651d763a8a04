#pragma once
// jq's values printed by our JSON printer's rules, straight from the jv: keys in ascending
// byte order, our escapes and number forms (NaN as null and the infinities as the largest
// doubles, which is what jq writes for them).
#include <boost/json/value.hpp>
#include <string>

#include "core/error.h"
#include "render/jq_api.h"

namespace quillet::render {

// Compact JSON of `value` (borrowed, not freed) appended to `out`; fails, with nothing
// appended, for a value nested deeper than the printer goes.
Result<void> AppendJqValue(const JqApi& jq, std::string& out, jv value);

// `value` as a jv, as jq would read our compact text of it: numbers as doubles, each object's
// members in ascending byte order of their keys (what `keys_unsorted` and `to_entries` see).
// Fails, making nothing, for a value our printer has no text for (an infinity, too deep).
Result<jv> JqFromValue(const JqApi& jq, const boost::json::value& value);

// The bytes of a jv string (borrowed).
std::string_view JqStringView(const JqApi& jq, jv string);

}  // namespace quillet::render
