#pragma once
// The words a checkbox takes, one rule for property values and filters alike.
#include <optional>
#include <string_view>

#include "core/error.h"

namespace quillet::properties {

// true, yes, 1 / false, no, 0 in any letter case; nothing for any other word.
std::optional<bool> CheckboxWord(std::string_view value);

// CheckboxWord, or the error naming the words it takes:
// value "maybe" for checkbox property "Done" is not true/yes/1 or false/no/0
Result<bool> CheckboxValue(std::string_view property, std::string_view value);

}  // namespace quillet::properties
