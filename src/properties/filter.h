#pragma once
// Filter and sort expressions of `db query`: "Status=Done", "Date>=2026-01-01", "Date:desc".
#include <boost/json/object.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::properties {

// What a filter or property value may need from outside: the ID of the integration's own
// user, which a person "me" stands for, and a workspace member's ID by e-mail (each asked
// only when such a value is given), and the time that "today" and "+3d" count from.
struct FilterLookups {
  std::function<Result<std::string>()> own_user_id;
  std::function<Result<std::string>(std::string_view email)> user_id_by_email;
  // A member by name, exact but for letter case (values only: exports write people's names).
  std::function<Result<std::string>(std::string_view name)> user_id_by_name;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// One `--filter` expression as a property condition, the type taken from the database
// schema's `properties` (null when the database has none). Operators are found by their
// order (">=" before "=" ...), not by position. Errors are the bare expression errors; the
// caller adds the expression.
Result<boost::json::object> ParseFilter(std::string_view expr, const boost::json::object* dbProps,
                                        const FilterLookups& lookups = {});

// The condition for a property of type `propType` and operator name `op` ("eq", "neq",
// "gt", "gte", "lt", "lte", "contains", "not_contains"). An operator the type has no
// meaning for, or a value the type cannot hold (a checkbox of "maybe", a number of
// "three", a person who is not a user ID), fails instead of quietly asking another question.
Result<boost::json::object> BuildFilter(std::string_view propName, std::string_view propType,
                                        std::string_view op, std::string_view value,
                                        const FilterLookups& lookups = {});

// Comparison words of the service per operator name; nothing when unsupported.
std::optional<std::string_view> MapTextOp(std::string_view op);
std::optional<std::string_view> MapNumberOp(std::string_view op);
std::optional<std::string_view> MapDateOp(std::string_view op);

// "Name", "Name:desc" → {"property": ..., "direction": "ascending"|"descending"}. The
// direction is asc, desc, ascending or descending in any case (none: ascending); any
// other word fails.
Result<boost::json::object> ParseSort(std::string_view expr);

}  // namespace quillet::properties
