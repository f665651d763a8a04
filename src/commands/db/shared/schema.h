#pragma once
// Helpers the db commands share for building schema bodies and showing them.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::commands {

// Option names of a select, multi-select or status definition, joined with ", ".
std::string ExtractSchemaOptions(const boost::json::object& prop, std::string_view propType);

// "Status:select(Todo,Doing,Done), Due : date, Owner:people, Tasks:relation:<database>,
// Price:number(dollar), Total:formula(prop(\"A\") * 2)" → their schema definitions, added to
// `properties` (a later name replaces an earlier one). Commas inside parentheses belong to
// the item. An item without a type, a type the service has not, or a relation without its
// database is a usage error naming it and the types there are.
Result<void> AddPropSpecs(boost::json::object& properties, std::string_view specs);

}  // namespace quillet::commands
