/*
 * Reads option names out of a schema definition and builds definitions from the short form.
 * AddPropSpecs has TopLevelItems cut the text into items, splits each at its first colon into name
 * and type, and passes the type part to Definition, which checks it and returns the JSON for that
 * property. An item that is refused ends the work with a usage error quoting it.
 */
#include "commands/db/shared/schema.h"

#include <boost/json.hpp>

#include "util/json_members.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

std::string ExtractSchemaOptions(const json::object& prop, std::string_view propType) {
  if (propType != "select" && propType != "multi_select" && propType != "status") return {};
  const json::value* inner = prop.if_contains(propType);
  if (inner == nullptr || !inner->is_object()) return {};
  const json::value* options = inner->get_object().if_contains("options");
  if (options == nullptr || !options->is_array()) return {};
  std::string out;
  bool first = true;
  for (const auto& opt : options->get_array()) {
    if (!opt.is_object()) continue;
    if (!first) out += ", ";
    first = false;
    out += util::StringMember(opt.get_object(), "name");
  }
  return out;
}

namespace {

// The property types a schema can be given in the short form.
constexpr std::string_view kSchemaTypes[] = {
    "title",        "rich_text",  "number",           "select",         "multi_select",
    "status",       "date",       "people",           "files",          "checkbox",
    "url",          "email",      "phone_number",     "formula",        "relation",
    "created_time", "created_by", "last_edited_time", "last_edited_by", "unique_id"};

std::string TypeList() {
  std::string out;
  for (std::string_view t : kSchemaTypes) out += (out.empty() ? "" : ", ") + std::string(t);
  return out;
}

// Items at top-level commas: "a:select(x,y), b:date" → "a:select(x,y)", " b:date".
std::vector<std::string_view> TopLevelItems(std::string_view specs) {
  std::vector<std::string_view> items;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const char c = specs[i];
    // Inside quotes neither commas nor parentheses count, so a ")" in a formula's string does not
    // close anything; a quote after a backslash does not open or end a string.
    if (c == '"' && (i == 0 || specs[i - 1] != '\\')) quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    // A stray ")" leaves depth at 0; below that, later commas would no longer split.
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      items.push_back(specs.substr(start, i - start));
      start = i + 1;
    }
  }
  items.push_back(specs.substr(start));
  return items;
}

Result<json::object> Definition(std::string_view item, std::string_view type_part) {
  std::string_view type = type_part;
  std::string_view argument;
  bool has_argument = false;
  if (const std::size_t open = type_part.find('('); open != std::string_view::npos) {
    // The argument runs from the first "(" to the ")" at the very end, so inner ones stay:
    // formula(prop("A") * 2) gives prop("A") * 2. This check also stops a text ending in "(", for
    // which the length below would wrap.
    if (type_part.back() != ')')
      return Fail(ErrorKind::kUsage, "property " + util::Quote(item) + ": a ( without its )");
    type = util::TrimSpace(type_part.substr(0, open));
    argument = type_part.substr(open + 1, type_part.size() - open - 2);
    has_argument = true;
  }
  std::string relation_target;
  // Must come before the lookup below, since kSchemaTypes holds "relation" without a target. A
  // plain "relation" leaves the target empty and is refused further down.
  if (type.starts_with("relation:")) {
    relation_target = std::string(util::TrimSpace(type.substr(9)));
    type = "relation";
  }
  bool known = false;
  for (std::string_view t : kSchemaTypes) known = known || t == type;
  if (!known)
    return Fail(ErrorKind::kUsage, "property " + util::Quote(item) + ": unknown type " +
                                       util::Quote(type) + "; the types are " + TypeList());
  json::object inner;
  if (type == "select" || type == "multi_select" || type == "status") {
    json::array options;
    for (const std::string& option : util::Split(argument, ','))
      if (std::string_view name = util::TrimSpace(option); !name.empty())
        options.push_back(json::object{{"name", name}});
    if (!options.empty()) inner["options"] = std::move(options);
  } else if (type == "number" && has_argument) {
    inner["format"] = util::TrimSpace(argument);
  } else if (type == "formula") {
    if (util::TrimSpace(argument).empty())
      return Fail(ErrorKind::kUsage,
                  "property " + util::Quote(item) +
                      ": a formula needs its expression, as formula(EXPRESSION)");
    inner["expression"] = util::TrimSpace(argument);
  } else if (type == "relation") {
    auto id = util::ResolveIDArg(relation_target);
    if (relation_target.empty() || !id)
      return Fail(ErrorKind::kUsage,
                  "property " + util::Quote(item) +
                      ": a relation names its database, as relation:DATABASE-ID");
    inner["database_id"] = *id;
    inner["type"] = "single_property";
    inner["single_property"] = json::object();
  } else if (has_argument) {
    // Types with no branch above refuse an argument. A number without parentheses skips this
    // branch too and keeps an empty definition.
    return Fail(ErrorKind::kUsage, "property " + util::Quote(item) + ": a " + std::string(type) +
                                       " property takes nothing in parentheses");
  }
  json::object def;
  def[type] = std::move(inner);
  return def;
}

}  // namespace

Result<void> AddPropSpecs(json::object& properties, std::string_view specs) {
  for (std::string_view raw : TopLevelItems(specs)) {
    std::string_view item = util::TrimSpace(raw);
    if (item.empty()) continue;
    // "Tasks:relation:ID" gives the name "Tasks" and leaves "relation:ID" for Definition; a name
    // therefore cannot contain a colon.
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos)
      return Fail(ErrorKind::kUsage, "property " + util::Quote(item) +
                                         " has no type: write NAME:TYPE (the types are " +
                                         TypeList() + ")");
    std::string_view name = util::TrimSpace(item.substr(0, colon));
    auto def = Definition(item, util::TrimSpace(item.substr(colon + 1)));
    // Items before the failing one are already in `properties`, so the caller must discard it on
    // an error, as RunDbUpdate does.
    if (!def) return std::unexpected(def.error());
    properties[name] = std::move(*def);
  }
  return {};
}

}  // namespace quillet::commands
