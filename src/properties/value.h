#pragma once
// Property values both ways between command-line text and the service's JSON. Pure: no
// requests, no output.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::properties {

// The write-side value object for `value` under a property of type `propType`. Never fails:
// a checkbox word it does not know gives false.
boost::json::value buildPropertyValue(std::string_view propType, std::string_view value);

// buildPropertyValue for the property `name`, refusing what its type cannot take (a checkbox
// of "maybe"), so that no such value is sent as a quiet false. Commands write through this.
Result<boost::json::value> CheckedPropertyValue(std::string_view name, std::string_view propType,
                                                std::string_view value);

// One line of display text for a property value object from a page reply.
std::string extractPropertyValue(const boost::json::value& prop);

// The generic text form of any JSON value (numbers 1e+06, null "<nil>", "[a b]", "map[k:v]").
std::string GenericText(const boost::json::value& value);

}  // namespace quillet::properties
