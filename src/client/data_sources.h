#pragma once
// Databases in both Notion-Versions. Under 2022-06-28 a database is its own schema and is
// queried by its ID. Under 2026-03-11 a database is a container of data sources, each with
// its own schema and rows: a command names the database or one of its sources, and picks a
// source of a database with several by --source.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "core/error.h"

namespace quillet::client {

struct DataSourceRef {
  std::string id;
  std::string name;
};

struct DatabaseTarget {
  std::string database_id;
  std::string source_id;  // 2026-03-11 only
  // The container's sources (2026-03-11, when the database was named rather than a source).
  std::vector<DataSourceRef> sources;
  // GET /v1/databases/{id}: the database (2022-06-28) or the container; empty when a data
  // source was named.
  boost::json::object database;
  // What describes the rows ("properties", "title"): the database, or the data source.
  boost::json::object schema;

  // The ID the rows are queried and written under: the data source's, else the database's.
  const std::string& query_id() const { return source_id.empty() ? database_id : source_id; }
  // The database's title, else the source's.
  std::string Title() const;
};

// The error_type of our own refusal of --source under 2022-06-28, which the commands' door
// (commands::RunThroughDataSourceDoor) also opens.
inline constexpr std::string_view kSourceNeedsLatest = "source_needs_newer_notion_version";

// Reads the database `id` (checked already) with its schema. Under 2026-03-11 `id` may name a
// data source too; `source` (--source: a name or an ID, empty: none) picks one of several,
// and a database of several without it fails, listing them by name and ID.
// With `container_only` (2026-03-11), a named database is not asked for a source: only its
// ID, sources and container are filled in (for its own fields, such as the title).
Result<DatabaseTarget> ResolveDatabase(Client& c, std::string_view id, std::string_view source,
                                       bool container_only = false);

// Fills in `target`'s source (2026-03-11): its ID and, read from the service, its schema.
Result<void> LoadSource(Client& c, DatabaseTarget& target, const DataSourceRef& source);

// Picks the source named by `choice` (an ID, a name, or a name in any letter case) among
// `sources` of the database titled `title`; empty `choice` picks the only one.
Result<DataSourceRef> PickSource(const std::vector<DataSourceRef>& sources, std::string_view choice,
                                 std::string_view title);

// The sources a container lists (data_sources: [{id, name}]).
std::vector<DataSourceRef> SourcesOf(const boost::json::object& database);

// POST path of the rows of `query_id` (a DatabaseTarget's query_id()).
std::string QueryPath(const Client& c, std::string_view query_id);
// Where schema changes go: the data source (2026-03-11) or the database.
std::string SchemaPath(const Client& c, const DatabaseTarget& target);
// The parent of a new row: {type: data_source_id, data_source_id} under 2026-03-11,
// {database_id} (as it always was) under 2022-06-28.
boost::json::object RowParent(const Client& c, const DatabaseTarget& target);

// Under 2026-03-11 a relation names the data source it points to: each relation definition
// in `properties` that names a database (or one of its sources) by database_id is given
// its source's data_source_id instead. Nothing changes under 2022-06-28.
Result<void> RelationsToSources(Client& c, boost::json::object& properties);

}  // namespace quillet::client
