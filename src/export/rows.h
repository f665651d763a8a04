#pragma once
// Rows of a database reduced to their display cells, so that a page of query results can be
// freed as soon as it has been read (replies are verbose; cells are small).
#include <boost/json/object.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::exporting {

// Columns of a schema's `properties`: every member whose value is an object, the title
// column first, the others in the order the schema reply lists them.
std::vector<std::string> SchemaColumns(const boost::json::object* properties);

// The columns `--columns` names ("Name,Status,Due"), in its order; names are exact,
// separated by commas (spaces around them are dropped). An unknown name is an error that lists the
// real ones.
Result<std::vector<std::string>> ChooseColumns(const std::vector<std::string>& columns,
                                               std::string_view chosen);

struct Row {
  std::string id;
  // One per column; nothing when the row has no such property object (a column "id" or
  // "url" then holds the row's own).
  std::vector<std::optional<std::string>> cells;
};

// Turns elements of `results` into rows of the given columns. Rows of one database list
// their properties in the same order, so the column found at each member position is
// remembered and checked first: one key comparison per cell instead of a search.
class RowReducer {
 public:
  explicit RowReducer(std::vector<std::string> columns);
  const std::vector<std::string>& columns() const { return columns_; }
  // The row for one element of `results`; nothing for an element that is not an object.
  std::optional<Row> Reduce(const boost::json::value& page);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t ColumnOf(std::string_view key, std::size_t position);

  std::vector<std::string> columns_;
  std::vector<std::size_t> hint_;         // column of each member position in the last row
  std::vector<std::size_t> own_columns_;  // columns named "id" or "url"
};

// The `properties` object of a database object, or null.
const boost::json::object* PropertiesOf(const boost::json::object& database);

}  // namespace quillet::exporting
