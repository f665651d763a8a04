#pragma once
// Rows of a database reduced to their display cells, so that a page of query results can be
// freed as soon as it has been read (replies are verbose; cells are small).
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillet::commands {

// Columns of a schema's `properties`: every member whose value is an object, the title
// column first, the others in the order the schema reply lists them.
std::vector<std::string> SchemaColumns(const boost::json::object* properties);

struct Row {
  std::string id;
  // One per column; nothing when the row has no such property object.
  std::vector<std::optional<std::string>> cells;
};

// The row for one element of `results`; nothing for an element that is not an object.
std::optional<Row> ReduceRow(const boost::json::value& page,
                             const std::vector<std::string>& columns);

// The `properties` object of a database object, or null.
const boost::json::object* PropertiesOf(const boost::json::object& database);

}  // namespace quillet::commands
