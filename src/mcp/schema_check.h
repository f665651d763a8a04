#pragma once
// Arguments of a tools/call against the tool's input schema, in the subset of JSON Schema the
// tools use: type (one or a list), properties, required, additionalProperties false, enum,
// items, minimum, maximum, minLength. The error names the field ("limit: expected integer").
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>

namespace quillet::mcp {

// Nothing when `value` fits; else the first mismatch, its path first ("rows[2].values: …").
std::optional<std::string> CheckAgainstSchema(const boost::json::object& schema,
                                              const boost::json::value& value,
                                              const std::string& path = "");

}  // namespace quillet::mcp
