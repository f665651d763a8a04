#pragma once
// jq's values printed by our JSON printer's rules, straight from the jv: keys in ascending
// byte order, our escapes and number forms (NaN as null and the infinities as the largest
// doubles, which is what jq writes for them).
#include <string>

#include "core/error.h"
#include "render/jq_api.h"

namespace quillet::render {

// Compact JSON of `value` (borrowed, not freed) appended to `out`; fails, with nothing
// appended, for a value nested deeper than the printer goes.
Result<void> AppendJqValue(const JqApi& jq, std::string& out, jv value);

// The bytes of a jv string (borrowed).
std::string_view JqStringView(const JqApi& jq, jv string);

}  // namespace quillet::render
