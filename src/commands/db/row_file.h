#pragma once
// The row file of `db add-bulk`: a JSON array of objects mapping property names to strings.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace quillet::commands {

using RowItems = std::vector<std::pair<std::string, std::string>>;

// Every row, members in file order. The whole file is checked before anything is sent: a
// number, boolean, array or object as a value, a non-object element or a top level that
// is not an array fails it as a whole. Null counts as "" (a value) or {} (an element); a
// null document gives no rows.
Result<std::vector<RowItems>> ParseRowFile(std::string_view text);

}  // namespace quillet::commands
