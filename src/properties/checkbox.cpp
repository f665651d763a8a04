/*
 * Reads a checkbox word in two steps: CheckboxWord recognises it or gives nothing, and
 * CheckboxValue turns nothing into an error.
 */
#include "properties/checkbox.h"

#include <string>

#include "util/text.h"

namespace quillet::properties {

std::optional<bool> CheckboxWord(std::string_view value) {
  const std::string w = util::ToLower(value);
  if (w == "true" || w == "yes" || w == "1") return true;
  if (w == "false" || w == "no" || w == "0") return false;
  return std::nullopt;
}

Result<bool> CheckboxValue(std::string_view property, std::string_view value) {
  // Tests whether the word was recognised, not its truth, so "no" returns false instead of
  // failing.
  if (auto word = CheckboxWord(value)) return *word;
  return Fail("value " + util::Quote(value) + " for checkbox property " + util::Quote(property) +
              " is not true/yes/1 or false/no/0");
}

}  // namespace quillet::properties
