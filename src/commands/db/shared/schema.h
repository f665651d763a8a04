#pragma once
// Helpers the db commands share for building schema bodies and showing them.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

namespace quillet::commands {

// Option names of a select, multi-select or status definition, joined with ", ".
std::string extractSchemaOptions(const boost::json::object& prop, std::string_view propType);

// "Status:select, Due : date" → {"Status": {"select": {}}, "Due": {"date": {}}}, added to
// `properties`; items without ":" are skipped, a later name replaces an earlier one.
void AddPropSpecs(boost::json::object& properties, std::string_view specs);

}  // namespace quillet::commands
