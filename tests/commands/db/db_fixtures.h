#pragma once
// Replies for the db command tests, built from the real-shaped fixtures.
#include <boost/json.hpp>
#include <string>
#include <vector>

#include "support/fake_notion.h"

namespace quillet::testing {

inline constexpr const char* kTasksId = "1e21287c-e783-413b-9d31-2d8a2d2187fe";
inline constexpr const char* kRoadmapId = "81330e48-f097-419f-9c32-30ad309e521e";

// The "Tasks" database whose rows query_results.json holds: its schema, derived from the
// first row's property values (title property listed last, as the service may).
inline boost::json::object TasksDatabase() {
  namespace json = boost::json;
  json::object rows = FixtureJson("query_results.json").as_object();
  json::object props;
  for (const auto& kv : rows.at("results").as_array()[0].at("properties").as_object()) {
    std::string type(kv.value().at("type").as_string());
    json::object def{{"id", kv.value().at("id")}, {"name", kv.key()}, {"type", type}};
    def[type] = json::object();
    if (type == "select" || type == "status")
      def[type] = json::object{{"options", json::array{json::object{{"name", "High"}}}}};
    props[kv.key()] = std::move(def);
  }
  json::object db = FixtureJson("database.json").as_object();
  db["id"] = kTasksId;
  db["title"] = json::array{json::object{{"type", "text"}, {"plain_text", "Tasks"}}};
  db["properties"] = std::move(props);
  return db;
}

// One page of query results holding `rows`.
inline boost::json::object QueryPage(boost::json::array rows, bool has_more,
                                     const std::string& next_cursor = "") {
  namespace json = boost::json;
  json::object page = FixtureJson("query_results.json").as_object();
  page["results"] = std::move(rows);
  page["has_more"] = has_more;
  page["next_cursor"] = next_cursor.empty() ? json::value(nullptr) : json::value(next_cursor);
  return page;
}

inline boost::json::array FixtureRows() {
  return FixtureJson("query_results.json").at("results").as_array();
}

// Copies of the first fixture row numbered from `first`: id "row-N", title "Row N".
inline boost::json::array NumberedRows(int first, int count) {
  namespace json = boost::json;
  json::array out;
  json::value row = FixtureRows()[0];
  for (int i = first; i < first + count; ++i) {
    row.as_object()["id"] = "row-" + std::to_string(i);
    auto& title = row.at("properties").at("Task").as_object()["title"];
    title = json::array{json::object{{"type", "text"}, {"plain_text", "Row " + std::to_string(i)}}};
    out.push_back(row);
  }
  return out;
}

inline std::string QueryPath(const char* id) {
  return std::string("/v1/databases/") + id + "/query";
}

inline boost::json::value ErrorBody(const char* name) {
  return FixtureJson("errors.json").at(name);
}

}  // namespace quillet::testing
