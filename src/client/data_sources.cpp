/*
 * Turns the ID a command was given into a DatabaseTarget, and builds the request paths and row
 * parent that go with it. ResolveDatabase branches on SpeaksLatest(): the older version makes one
 * request and uses the reply as both database and schema, while the newer one reads the container,
 * lets PickSource choose among its sources and has LoadSource fetch that source's schema. An ID
 * that is not found as a database is tried as a data source. The path and parent helpers test the
 * same version flag, so they need a target resolved under that version.
 */
#include "client/data_sources.h"

#include <boost/json/array.hpp>

#include "util/json_members.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::client {
namespace {

namespace json = boost::json;

// Joins the plain_text of the title's runs with nothing between them: runs "Road" and "map" give
// "Roadmap". Malformed runs are skipped, and a title that is missing or not an array gives an
// empty string.
std::string PlainTitle(const json::object& obj) {
  std::string out;
  const json::value* title = obj.if_contains("title");
  if (title == nullptr || !title->is_array()) return out;
  for (const json::value& item : title->get_array()) {
    const json::object* run = item.if_object();
    if (run == nullptr) continue;
    if (const json::value* text = run->if_contains("plain_text"); text && text->is_string())
      out += text->get_string();
  }
  return out;
}

// Comparison form of an ID: dashes dropped and A-Z lowered, so "AB-12" and "ab12" compare equal
// once ResolveID leaves them as they are.
std::string Bare(std::string_view id) {
  std::string out;
  for (char c : util::ResolveID(id))
    if (c != '-') out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  return out;
}

// Folds ASCII letters only; the bytes of any other character pass unchanged, so "É" and "é" stay
// different.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Listed(const std::vector<DataSourceRef>& sources) {
  std::string out;
  for (const DataSourceRef& s : sources) {
    if (!out.empty()) out += ", ";
    out += (s.name.empty() ? std::string("(untitled)") : util::Quote(s.name)) + " (" + s.id + ")";
  }
  return out;
}

bool IsNotFound(const Error& e) {
  return e.kind() == ErrorKind::kService &&
         (e.service().status == 404 || e.service().code == "object_not_found");
}

}  // namespace

std::string DatabaseTarget::Title() const {
  std::string title = database.empty() ? std::string() : PlainTitle(database);
  if (title.empty()) title = PlainTitle(schema);
  return title;
}

// An entry with an empty id is dropped, since it could be neither picked by ID nor loaded; one
// without a name is kept.
std::vector<DataSourceRef> SourcesOf(const json::object& database) {
  std::vector<DataSourceRef> out;
  const json::value* list = database.if_contains("data_sources");
  if (list == nullptr || !list->is_array()) return out;
  for (const json::value& item : list->get_array()) {
    const json::object* source = item.if_object();
    if (source == nullptr) continue;
    DataSourceRef ref{util::StringMember(*source, "id"), util::StringMember(*source, "name")};
    if (!ref.id.empty()) out.push_back(std::move(ref));
  }
  return out;
}

Result<DataSourceRef> PickSource(const std::vector<DataSourceRef>& sources, std::string_view choice,
                                 std::string_view title) {
  const std::string named =
      title.empty() ? std::string("the database") : "database " + util::Quote(title);
  if (sources.empty()) return Fail(named + " has no data source");
  if (choice.empty()) {
    if (sources.size() == 1) return sources.front();
    return Fail(ErrorKind::kUsage, named + " has " + std::to_string(sources.size()) +
                                       " data sources: " + Listed(sources) +
                                       "\n  → choose one with --source NAME|ID");
  }
  // The passes run from strictest to loosest: ID, exact name, then name in any letter case. With
  // sources "Tasks" and "tasks", the choice "tasks" is settled by the exact pass, while "TASKS"
  // folds to both, leaves matches at 2 and is refused rather than guessed.
  const std::string bare = Bare(choice);
  for (const DataSourceRef& s : sources)
    if (!bare.empty() && Bare(s.id) == bare) return s;
  for (const DataSourceRef& s : sources)
    if (s.name == choice) return s;
  const DataSourceRef* folded = nullptr;
  std::size_t matches = 0;
  for (const DataSourceRef& s : sources) {
    if (Lower(s.name) == Lower(choice)) {
      folded = &s;
      ++matches;
    }
  }
  if (matches == 1) return *folded;
  return Fail(ErrorKind::kUsage, named + " has no data source " + util::Quote(choice) +
                                     ": its sources are " + Listed(sources));
}

Result<DatabaseTarget> ResolveDatabase(Client& c, std::string_view id, std::string_view source,
                                       bool container_only) {
  DatabaseTarget target;
  if (!c.SpeaksLatest()) {
    // Refused before any request is sent; the error_type lets callers tell this refusal from other
    // usage errors.
    if (!source.empty()) {
      ServiceFacts facts;
      facts.error_type = std::string(kSourceNeedsLatest);
      return std::unexpected(Error("--source picks a data source, which Notion-Version " +
                                       c.notion_version() +
                                       " does not know\n  → use --notion-version 2026-03-11",
                                   ErrorKind::kUsage, std::move(facts)));
    }
    auto db = c.GetDatabase(id);
    if (!db) return std::unexpected(db.error());
    target.database_id = std::string(id);
    // The schema is copied first because the next line moves the same reply into database.
    // source_id stays empty, so query_id() falls back to the database's ID.
    target.schema = *db;
    target.database = std::move(*db);
    return target;
  }
  auto db = c.GetDatabase(id);
  if (!db) {
    // Not a database: perhaps one of its data sources.
    if (!IsNotFound(db.error())) return std::unexpected(db.error());
    auto ds = c.DoObject("GET", "/v1/data_sources/" + util::PathEscape(id), nullptr);
    // When both lookups fail, the first error is reported, whatever went wrong with the second
    // request.
    if (!ds) return std::unexpected(db.error());
    DataSourceRef self{util::StringMember(*ds, "id"), PlainTitle(*ds)};
    if (self.id.empty()) self.id = std::string(id);
    // The source is already fixed by the ID, so --source can only confirm it: a choice matching
    // neither its ID nor its title fails, and the picked value itself is not needed.
    if (!source.empty()) {
      auto picked = PickSource({self}, source, PlainTitle(*ds));
      if (!picked) return std::unexpected(picked.error());
    }
    target.source_id = self.id;
    if (const json::value* parent = ds->if_contains("parent"); parent && parent->is_object())
      target.database_id = util::StringMember(parent->get_object(), "database_id");
    target.schema = std::move(*ds);
    return target;
  }
  target.database_id = util::StringMember(*db, "id");
  if (target.database_id.empty()) target.database_id = std::string(id);
  target.sources = SourcesOf(*db);
  target.database = std::move(*db);
  // source_id and schema are left empty here, so a caller that goes on to work with rows or schema
  // must call LoadSource first.
  if (container_only && source.empty()) return target;
  auto picked = PickSource(target.sources, source, PlainTitle(target.database));
  if (!picked) return std::unexpected(picked.error());
  if (auto loaded = LoadSource(c, target, *picked); !loaded) return std::unexpected(loaded.error());
  return target;
}

// The target is changed only after the request succeeds, so on failure it keeps its former source
// and schema.
Result<void> LoadSource(Client& c, DatabaseTarget& target, const DataSourceRef& source) {
  auto schema = c.DoObject("GET", "/v1/data_sources/" + util::PathEscape(source.id), nullptr);
  if (!schema) return std::unexpected(schema.error());
  target.source_id = source.id;
  target.schema = std::move(*schema);
  return {};
}

std::string QueryPath(const Client& c, std::string_view query_id) {
  return (c.SpeaksLatest() ? "/v1/data_sources/" : "/v1/databases/") + util::PathEscape(query_id) +
         "/query";
}

std::string SchemaPath(const Client& c, const DatabaseTarget& target) {
  return c.SpeaksLatest() ? "/v1/data_sources/" + util::PathEscape(target.source_id)
                          : "/v1/databases/" + util::PathEscape(target.database_id);
}

json::object RowParent(const Client& c, const DatabaseTarget& target) {
  if (!c.SpeaksLatest()) return json::object{{"database_id", target.database_id}};
  return json::object{{"type", "data_source_id"}, {"data_source_id", target.source_id}};
}

// Each database_id costs its own ResolveDatabase lookup. No source is passed, so a relation to a
// database with several sources fails with the list of them. The object is edited in place: on an
// error, definitions handled earlier are already rewritten.
Result<void> RelationsToSources(Client& c, json::object& properties) {
  if (!c.SpeaksLatest()) return {};
  for (auto& kv : properties) {
    json::object* def = kv.value().if_object();
    json::value* relation = def != nullptr ? def->if_contains("relation") : nullptr;
    if (relation == nullptr || !relation->is_object()) continue;
    json::object& inner = relation->get_object();
    const json::value* target_id = inner.if_contains("database_id");
    if (target_id == nullptr || !target_id->is_string()) continue;
    auto target = ResolveDatabase(c, target_id->get_string(), "");
    if (!target) {
      return Wrap("relation " + std::string(kv.key()), target.error());
    }
    // Erased only now because target_id points into this member; the lookup above still reads it.
    inner.erase("database_id");
    inner["data_source_id"] = target->source_id;
  }
  return {};
}

}  // namespace quillet::client
