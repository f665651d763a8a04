#pragma once
// Property values both ways between command-line text and the service's JSON. Pure: no
// requests, no output, no failures.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

namespace quillet::properties {

// The write-side value object for `value` under a property of type `propType`.
boost::json::value buildPropertyValue(std::string_view propType, std::string_view value);

// One line of display text for a property value object from a page reply.
std::string extractPropertyValue(const boost::json::value& prop);

// The generic text form of any JSON value (numbers 1e+06, null "<nil>", "[a b]", "map[k:v]").
std::string GenericText(const boost::json::value& value);

}  // namespace quillet::properties
