#pragma once
// What several tools share: reading checked arguments, the short forms of pages, databases
// and users they answer with, typed property values, and property values from typed JSON.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/data_sources.h"
#include "core/error.h"
#include "mcp/tool.h"

namespace quillet::mcp::tools {

// A string argument, empty when absent (the schema has checked the type).
std::string StringArg(const boost::json::object& args, std::string_view name);
std::int64_t IntArg(const boost::json::object& args, std::string_view name, std::int64_t fallback);
// An ID or link argument: the ID, or a usage error naming the field (-32602).
Result<std::string> IdArg(const boost::json::object& args, std::string_view name);
// Optional: nothing when absent.
Result<std::optional<std::string>> OptionalIdArg(const boost::json::object& args,
                                                 std::string_view name);

// The database argument `name` (a database, or under 2026-03-11 a data source) with its
// schema; the optional "source" argument picks one of several data sources, and a database
// of several without it fails, listing them.
Result<client::DatabaseTarget> DatabaseArg(client::Client& c, const boost::json::object& args,
                                           std::string_view name);
// A failure to reach a database's source as the tool's own error: the choice among several
// sources (a usage error of the commands) names the source argument.
Error SourceError(const Error& e);
// The JSON Schema member of that "source" argument, for a tool's input schema.
inline constexpr const char* kSourceProperty =
    R"("source":{"type":"string","description":"Data source of a database with several: its name or ID"})";

// The title of a page or database object.
std::string TitleOf(const boost::json::object& object);
std::string StringOf(const boost::json::object& object, std::string_view name);
// {"type":"page_id","id":…}, {"type":"workspace"} …
boost::json::value ParentOf(const boost::json::object& object);
// Every property of a page as its typed value (the NDJSON export's mapping).
boost::json::object TypedProperties(const boost::json::object& page);
// A row of a query: id, url and typed values, only `columns` when given.
boost::json::object RowOf(const boost::json::object& page, const boost::json::array* columns);
// A database's schema: each property's type, and the names of its options where it has them.
boost::json::object DatabaseSchema(const boost::json::object& database);

// Property values to send from typed JSON values ("Status":"Done", "Tags":["a","b"],
// "Due":"2026-01-01", "Done":true, "Count":3, null to clear), typed by `schema` (a database's
// or a page's `properties`). A name the schema lacks, or a value its type cannot take, is a
// usage error naming it.
Result<boost::json::object> PropertyValues(const boost::json::object& values,
                                           const boost::json::object& schema,
                                           std::string_view field);

// The cursor for the next page of a list reply, or null.
boost::json::value NextCursor(const boost::json::object& reply);

// A usage error (-32602) for `field`.
std::unexpected<Error> BadArg(std::string_view field, std::string_view why);

// Markdown → the blocks to write, checked against the service's limits (usage error).
Result<boost::json::array> BlocksOf(std::string_view markdown, std::string_view field);

// Created blocks' IDs of an append reply.
boost::json::array CreatedIds(std::string_view reply);

}  // namespace quillet::mcp::tools
