#pragma once
// Property values both ways between command-line text and the service's JSON. Pure: no
// requests, no output.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

#include "core/error.h"
#include "properties/filter.h"

namespace quillet::properties {

// The write-side value object for `value` under a property of type `propType`. Never fails:
// a checkbox word it does not know gives false.
boost::json::value BuildPropertyValue(std::string_view propType, std::string_view value);

// The value for the property `name` typed like a filter (write_value.cpp): numbers must parse;
// dates are ISO dates or date-times (or today, +3d ...), a range "start/end"; checkbox words
// as in filters; people are user IDs, members' e-mails or "me"; relations page IDs or links
// (lists comma-separated); files http(s) addresses; an empty value clears the property;
// computed types are refused. Every value it cannot take is a usage error naming the
// property, its type and what it takes. Commands write through this.
Result<boost::json::value> CheckedPropertyValue(std::string_view name, std::string_view propType,
                                                std::string_view value,
                                                const FilterLookups& lookups = {});

// Types whose values the service computes (formulas, rollups, created/edited times and
// users, unique IDs, buttons, verifications): no write sets them.
bool IsComputedType(std::string_view propType);

// One line of display text for a property value object from a page reply.
std::string ExtractPropertyValue(const boost::json::value& prop);

// The generic text form of any JSON value (numbers 1e+06, null "<nil>", "[a b]", "map[k:v]").
std::string GenericText(const boost::json::value& value);

}  // namespace quillet::properties
