/*
 * Builds a data source's display title from its own name and its parent database's title, which is
 * kept in titles_ under the database's ID for later sources.
 */
#include "commands/shared/database_titles.h"

#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

std::string DatabaseTitles::Of(const boost::json::object& source) {
  std::string own = render::ExtractTitle(source);
  const boost::json::value* parent = source.if_contains("parent");
  const std::string db_id = parent != nullptr && parent->is_object()
                                ? util::StringMember(parent->get_object(), "database_id")
                                : "";
  if (db_id.empty()) return own;
  // The empty entry goes in before the request, so a failed GetDatabase is remembered too and is
  // not repeated.
  auto [it, added] = titles_.try_emplace(db_id);
  if (added) {
    auto db = c_.GetDatabase(db_id);
    // Not shared, or gone: the source's own name still says what it is.
    if (db) it->second = render::ExtractTitle(*db);
  }
  const std::string& database = it->second;
  // With database "Work", own name "Work" or "(untitled)" gives "Work", and "Bugs" gives "Work ›
  // Bugs".
  if (database.empty() || database == own || own.empty() || own == "(untitled)")
    return database.empty() ? own : database;
  return database + " › " + own;
}

}  // namespace quillet::commands
