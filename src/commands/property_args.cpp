/*
 * Turns key=value arguments into typed property values and stops at the first bad one.
 * CheckAssignments runs SplitAssignment only for its error, while SchemaPropertyValues splits
 * again, finds each name in the schema and builds the value from the type PropertyType reads
 * there.
 */
#include "commands/property_args.h"

#include "properties/value.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

Result<std::pair<std::string_view, std::string_view>> SplitAssignment(std::string_view arg) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string_view::npos) {
    return Fail(ErrorKind::kUsage,
                "invalid property format " + util::Quote(arg) + ", expected key=value");
  }
  // Both halves are views into arg, so its text must outlive the result. Name=a=b gives Name and
  // a=b, and =x passes with an empty name.
  return std::make_pair(arg.substr(0, eq), arg.substr(eq + 1));
}

Result<void> CheckAssignments(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    if (auto assignment = SplitAssignment(arg); !assignment)
      return std::unexpected(assignment.error());
  }
  return {};
}

std::string PropertyType(const json::value& definition) {
  const json::object* obj = definition.if_object();
  // A value that is not an object reads like one with no type, so callers see one empty result for
  // both.
  if (obj == nullptr) return "";
  const json::value* type = obj->if_contains("type");
  return type != nullptr && type->is_string() ? std::string(type->get_string()) : std::string();
}

Result<json::object> SchemaPropertyValues(const json::object* schema,
                                          std::span<const std::string> args,
                                          const properties::FilterLookups& lookups) {
  json::object properties;
  for (const std::string& arg : args) {
    auto assignment = SplitAssignment(arg);
    if (!assignment) return std::unexpected(assignment.error());
    const auto [name, value] = *assignment;
    // With a null schema every name counts as not found, but an empty argument list still succeeds
    // with an empty object.
    const json::value* definition = schema == nullptr ? nullptr : schema->if_contains(name);
    if (definition == nullptr || !definition->is_object()) {
      return Fail("property " + util::Quote(name) + " not found in database schema");
    }
    auto built = properties::CheckedPropertyValue(name, PropertyType(*definition), value, lookups);
    if (!built) return std::unexpected(built.error());
    properties[name] = std::move(*built);
  }
  return properties;
}

}  // namespace quillet::commands
