/*
 * Builds the column list of a table from a database's schema and reduces each query result to one
 * optional text per column. The list comes from the schema with its title first, and may be
 * narrowed and reordered by a comma-separated choice. A reducer then holds that list for all its
 * rows and learns from each row where the next one's members belong. Reducing a row therefore
 * changes the reducer, and two threads must not use one at the same time.
 */
#include "export/rows.h"

#include <boost/json.hpp>

#include <algorithm>

#include "properties/value.h"
#include "util/text.h"

namespace quillet::exporting {

namespace json = boost::json;

// The result points into `database` and lives no longer than it does.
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
    if (!title && type != nullptr && type->is_string() && type->get_string() == "title") {
      title = std::string(kv.key());
      continue;
    }
    columns.emplace_back(kv.key());
  }
  // Members listed as Status, Name (the title), Due come out as Name, Status, Due.
  if (title) columns.insert(columns.begin(), *title);
  return columns;
}

Result<std::vector<std::string>> ChooseColumns(const std::vector<std::string>& columns,
                                               std::string_view chosen) {
  std::vector<std::string> out;
  for (const std::string& piece : util::Split(chosen, ',')) {
    const std::string name(util::TrimSpace(piece));
    // Empty pieces are dropped: "Name,,Due" chooses two columns.
    if (name.empty()) continue;
    if (std::find(columns.begin(), columns.end(), name) == columns.end()) {
      std::string known;
      for (const auto& c : columns) known += (known.empty() ? "" : ", ") + c;
      return Fail("unknown column " + util::Quote(name) +
                  " in --columns; the columns are: " + known);
    }
    out.push_back(name);
  }
  return out;
}

RowReducer::RowReducer(std::vector<std::string> columns) : columns_(std::move(columns)) {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == "id" || columns_[i] == "url") own_columns_.push_back(i);
}

std::size_t RowReducer::ColumnOf(std::string_view key, std::size_t position) {
  // The key comparison makes a stale hint harmless: it only costs the search below, which replaces
  // it. With columns Name, Due and members Due, Name, the hints become 1, 0.
  if (position < hint_.size() && hint_[position] != kNone && columns_[hint_[position]] == key)
    return hint_[position];
  std::size_t found = kNone;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == key) {
      found = i;
      break;
    }
  if (position >= hint_.size()) hint_.resize(position + 1, kNone);
  hint_[position] = found;
  return found;
}

std::optional<Row> RowReducer::Reduce(const json::value& page) {
  if (!page.is_object()) return std::nullopt;
  const json::object& obj = page.get_object();
  Row row;
  if (const json::value* id = obj.if_contains("id"); id && id->is_string())
    row.id = std::string(id->get_string());
  row.cells.resize(columns_.size());
  const json::value* props = obj.if_contains("properties");
  if (props != nullptr && props->is_object()) {
    std::size_t position = 0;
    for (const auto& member : props->get_object()) {
      // The position advances for members without a column too, or later hints would shift.
      const std::size_t column = ColumnOf(member.key(), position++);
      if (column != kNone && member.value().is_object())
        row.cells[column] = properties::ExtractPropertyValue(member.value());
    }
  }
  // Columns "id" and "url" that no property filled show the row's own.
  for (std::size_t i : own_columns_) {
    // Presence counts, not content: a property's empty text still keeps the row's own value out.
    if (row.cells[i]) continue;
    if (const json::value* own = obj.if_contains(columns_[i]); own && own->is_string())
      row.cells[i] = std::string(own->get_string());
  }
  return row;
}

}  // namespace quillet::exporting
