/*
 * Picks a database's display columns from its schema and reduces a result element to one optional
 * text per column. PropertiesOf finds the schema object, SchemaColumns names the columns, and
 * ReduceRow looks up each name in the element's own properties.
 */
#include "commands/db/rows.h"

#include <boost/json.hpp>

#include "properties/value.h"

namespace quillet::commands {

namespace json = boost::json;

// The result points into `database`, so it is valid only while that object lives unchanged.
const json::object* PropertiesOf(const json::object& database) {
  const json::value* props = database.if_contains("properties");
  return props != nullptr && props->is_object() ? &props->get_object() : nullptr;
}

std::vector<std::string> SchemaColumns(const json::object* properties) {
  std::vector<std::string> columns;
  if (properties == nullptr) return columns;
  std::optional<std::string> title;
  for (const auto& kv : *properties) {
    if (!kv.value().is_object()) continue;
    const json::value* type = kv.value().get_object().if_contains("type");
    // Only the first title property is held back for the front; leaving it out of `columns` here
    // keeps it from appearing twice.
    if (!title && type != nullptr && type->is_string() && type->get_string() == "title") {
      title = std::string(kv.key());
      continue;
    }
    columns.emplace_back(kv.key());
  }
  if (title) columns.insert(columns.begin(), *title);
  return columns;
}

std::optional<Row> ReduceRow(const json::value& page, const std::vector<std::string>& columns) {
  if (!page.is_object()) return std::nullopt;
  const json::object& obj = page.get_object();
  Row row;
  if (const json::value* id = obj.if_contains("id"); id && id->is_string())
    row.id = std::string(id->get_string());
  const json::value* props_value = obj.if_contains("properties");
  const json::object* props =
      props_value != nullptr && props_value->is_object() ? &props_value->get_object() : nullptr;
  row.cells.reserve(columns.size());
  for (const auto& column : columns) {
    const json::value* prop = props == nullptr ? nullptr : props->if_contains(column);
    // A cell is added in both cases so that cells[i] belongs to columns[i].
    if (prop != nullptr && prop->is_object())
      row.cells.emplace_back(properties::extractPropertyValue(*prop));
    else
      row.cells.emplace_back(std::nullopt);
  }
  return row;
}

}  // namespace quillet::commands
