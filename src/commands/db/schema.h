#pragma once
// Helpers the db commands share for reading replies and building schema bodies.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

namespace quillet::commands {

// A string member, empty when missing or of another kind.
std::string StringOf(const boost::json::object& obj, std::string_view key);

// Option names of a select, multi-select or status definition, joined with ", ".
std::string extractSchemaOptions(const boost::json::object& prop, std::string_view propType);

// "Status:select, Due : date" → {"Status": {"select": {}}, "Due": {"date": {}}}, added to
// `properties`; items without ":" are skipped, a later name replaces an earlier one.
void AddPropSpecs(boost::json::object& properties, std::string_view specs);

}  // namespace quillet::commands
