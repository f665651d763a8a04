#pragma once
// The key=value arguments of the commands that set properties (db add, page create, page set).
#include <boost/json/object.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "properties/filter.h"

namespace quillet::commands {

// Split at the first "=": the value may hold more "=" signs or be empty. An argument without
// "=" is the "invalid property format" error.
Result<std::pair<std::string_view, std::string_view>> SplitAssignment(std::string_view arg);

// The first argument without "=" as SplitAssignment's error: checked before the request
// that fetches the types, which a malformed command line must not cost.
Result<void> CheckAssignments(std::span<const std::string> args);

// Property values for key=value arguments, each typed by its definition in a database's
// `properties` (null: an empty schema). Every argument is checked before the caller sends
// anything (a checkbox takes only its true and false words); a name given twice keeps its
// last value.
Result<boost::json::object> SchemaPropertyValues(const boost::json::object* schema,
                                                 std::span<const std::string> args,
                                                 const properties::FilterLookups& lookups = {});

// The `type` of a schema definition or property value, empty when missing.
std::string PropertyType(const boost::json::value& definition);

}  // namespace quillet::commands
