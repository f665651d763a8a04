/*
 * Turns a tool call's JSON arguments into checked values, and the service's JSON replies into the
 * short objects the tools answer with. The functions keep no state between calls. On the way in,
 * IdArg and DatabaseArg build on StringArg, and PropertyValues types each value by a schema,
 * naming a bad entry through BadArg. On the way out, TypedProperties and RowOf share TypedValue,
 * and the reply readers give an empty value or null where a member is absent.
 */
#include "mcp/tools/common.h"

#include <boost/json/parse.hpp>

#include "client/client.h"
#include "content/append_children.h"
#include "content/markdown_to_blocks.h"
#include "export/typed_value.h"
#include "properties/value.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

std::unexpected<Error> BadArg(std::string_view field, std::string_view why) {
  return Fail(ErrorKind::kUsage, std::string(field) + ": " + std::string(why));
}

// A missing member and one of another type both give an empty string, so a caller that must tell
// absence from "" tests args.contains first, as OptionalIdArg does.
std::string StringArg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  return v != nullptr && v->is_string() ? std::string(v->get_string()) : std::string();
}

// A JSON number may be held in any of three kinds, so each is tried; a double loses its fraction,
// 2000.7 giving 2000. A value that is not a number gives the fallback, as an absent one does.
std::int64_t IntArg(const json::object& args, std::string_view name, std::int64_t fallback) {
  const json::value* v = args.if_contains(name);
  if (v == nullptr) return fallback;
  if (v->is_int64()) return v->get_int64();
  if (v->is_uint64()) return static_cast<std::int64_t>(v->get_uint64());
  if (v->is_double()) return static_cast<std::int64_t>(v->get_double());
  return fallback;
}

Result<std::string> IdArg(const json::object& args, std::string_view name) {
  auto id = util::ResolveIDArg(StringArg(args, name));
  if (!id) return BadArg(name, id.error().message());
  return id;
}

Error SourceError(const Error& e) {
  if (e.kind() != ErrorKind::kUsage) return Error::wrap("get database", e);
  // The choice is the caller's to make, by the tool's argument: a tool error it can act on.
  std::string text = e.message();
  // The longer form must come first: "--source" also matches inside "--source NAME|ID" and would
  // leave " NAME|ID" behind in the text.
  for (std::string_view flag : {"--source NAME|ID", "--source"}) {
    if (const auto at = text.find(flag); at != std::string::npos) {
      text.replace(at, flag.size(), "the source argument (a name or ID)");
      break;
    }
  }
  // The facts stay: a call that named a source under the older version is made again.
  return e.WithMessage(std::move(text)).As(ErrorKind::kGeneric);
}

Result<client::DatabaseTarget> DatabaseArg(client::Client& c, const json::object& args,
                                           std::string_view name) {
  auto id = IdArg(args, name);
  if (!id) return std::unexpected(id.error());
  // An absent source passes as an empty string. A bad ID has already been returned as a usage
  // error, so only failures of this step go through SourceError.
  auto target = client::ResolveDatabase(c, *id, StringArg(args, "source"));
  if (!target) return std::unexpected(SourceError(target.error()));
  return target;
}

Result<std::optional<std::string>> OptionalIdArg(const json::object& args, std::string_view name) {
  // Presence decides, not content: a name given with an empty or non-string value goes on to IdArg
  // rather than counting as absent.
  if (!args.contains(name)) return std::optional<std::string>();
  auto id = IdArg(args, name);
  if (!id) return std::unexpected(id.error());
  return std::optional<std::string>(std::move(*id));
}

std::string StringOf(const json::object& object, std::string_view name) {
  const json::value* v = object.if_contains(name);
  return v != nullptr && v->is_string() ? std::string(v->get_string()) : std::string();
}

std::string TitleOf(const json::object& object) {
  // A database holds its title as rich text at the top level; other objects, and a database
  // without that member, are left to ExtractTitle.
  if (StringOf(object, "object") == "database") {
    if (const json::value* title = object.if_contains("title")) return util::PlainText(*title);
  }
  return render::ExtractTitle(object);
}

json::value ParentOf(const json::object& object) {
  const json::value* parent = object.if_contains("parent");
  if (parent == nullptr || !parent->is_object()) return nullptr;
  const std::string type = StringOf(parent->get_object(), "type");
  json::object out{{"type", type}};
  // The type names the member that holds the ID: {"type":"page_id","page_id":"x"} gives
  // {"type":"page_id","id":"x"}. A workspace parent's member is not a string, so its result has no
  // id.
  if (const json::value* id = parent->get_object().if_contains(type); id && id->is_string())
    out["id"] = *id;
  return out;
}

namespace {

// The value takes a round trip through text: AppendTypedValue writes JSON and the parse reads it
// back, so the tools share the exporter's mapping. A property it declines, or text that does not
// parse, becomes null, and callers still list the property under its name.
json::value TypedValue(const json::value& prop) {
  std::string text;
  if (!exporting::AppendTypedValue(text, prop)) return nullptr;
  json::error_code ec;
  json::value value = json::parse(text, ec);
  return ec ? json::value(nullptr) : value;
}

}  // namespace

json::object TypedProperties(const json::object& page) {
  json::object out;
  const json::value* props = page.if_contains("properties");
  if (props == nullptr || !props->is_object()) return out;
  for (const auto& [name, prop] : props->get_object()) out[name] = TypedValue(prop);
  return out;
}

json::object RowOf(const json::object& page, const json::array* columns) {
  json::object values;
  const json::value* props = page.if_contains("properties");
  if (props != nullptr && props->is_object()) {
    for (const auto& [name, prop] : props->get_object()) {
      // A null columns keeps every property, while an empty array keeps none. The order is the
      // page's, and a column the page lacks is passed over.
      if (columns != nullptr) {
        bool wanted = false;
        for (const json::value& c : *columns)
          wanted = wanted || (c.is_string() && c.get_string() == name);
        if (!wanted) continue;
      }
      values[name] = TypedValue(prop);
    }
  }
  return {
      {"id", StringOf(page, "id")}, {"url", StringOf(page, "url")}, {"values", std::move(values)}};
}

json::object DatabaseSchema(const json::object& database) {
  json::object out;
  const json::value* props = database.if_contains("properties");
  if (props == nullptr || !props->is_object()) return out;
  for (const auto& [name, def] : props->get_object()) {
    if (!def.is_object()) continue;
    const std::string type = StringOf(def.get_object(), "type");
    json::object entry{{"type", type}};
    // A definition keeps its settings under a member named after its type, so
    // {"type":"select","select":{"options":[{"name":"a"}]}} becomes
    // {"type":"select","options":["a"]}. Without an options array the entry holds the type alone.
    const json::value* member = def.get_object().if_contains(type);
    if (member != nullptr && member->is_object()) {
      if (const json::value* options = member->get_object().if_contains("options");
          options && options->is_array()) {
        json::array names;
        for (const json::value& o : options->get_array()) {
          if (o.is_object()) names.emplace_back(StringOf(o.get_object(), "name"));
        }
        entry["options"] = std::move(names);
      }
    }
    out[name] = std::move(entry);
  }
  return out;
}

namespace {

// A typed JSON value as the text BuildPropertyValue reads.
Result<std::string> ValueText(const json::value& value, std::string_view where) {
  if (value.is_string()) return std::string(value.get_string());
  if (value.is_bool()) return std::string(value.get_bool() ? "true" : "false");
  if (value.is_null()) return std::string();
  if (value.is_number()) {
    auto text = render::Compact(value);
    if (!text) return BadArg(where, "not a number");
    return *text;
  }
  if (value.is_array()) {
    std::string joined;
    for (const json::value& item : value.get_array()) {
      if (!item.is_string()) return BadArg(where, "list items must be strings");
      // The list travels as one comma-joined text, so ["a,b","c"] would become a,b,c and read as
      // three items.
      if (item.get_string().find(',') != json::string::npos)
        return BadArg(where, "a list item cannot hold a comma");
      if (!joined.empty()) joined += ",";
      joined += item.get_string();
    }
    return joined;
  }
  return BadArg(where, "expected a string, number, boolean, list or null");
}

}  // namespace

Result<json::object> PropertyValues(const json::object& values, const json::object& schema,
                                    std::string_view field) {
  json::object out;
  for (const auto& [name, value] : values) {
    const std::string where = std::string(field) + "." + std::string(name);
    const json::value* def = schema.if_contains(name);
    if (def == nullptr || !def->is_object()) return BadArg(where, "no such property");
    const std::string type = StringOf(def->get_object(), "type");
    // Tested before ValueText, which flattens a list into plain text and would let ["a","b"] pass
    // as the single value "a,b".
    if (value.is_array() && type != "multi_select" && type != "people" && type != "relation")
      return BadArg(where, "a " + type + " property takes one value, not a list");
    auto text = ValueText(value, where);
    if (!text) return std::unexpected(text.error());
    // Null is handled here because ValueText gives it the same empty text as "", and
    // CheckedPropertyValue could not tell the two apart. Types that hold lists are cleared by an
    // empty array, the rest by null.
    if (value.is_null()) {
      // Clearing: the service takes an empty value of the type.
      if (type == "title" || type == "rich_text")
        out[name] = {{type, json::array()}};
      else if (type == "multi_select" || type == "people" || type == "relation" || type == "files")
        out[name] = {{type, json::array()}};
      else
        out[name] = {{type, nullptr}};
      continue;
    }
    auto checked = properties::CheckedPropertyValue(name, type, *text);
    if (!checked) return BadArg(where, checked.error().message());
    out[name] = std::move(*checked);
  }
  return out;
}

json::value NextCursor(const json::object& reply) {
  const json::value* more = reply.if_contains("has_more");
  const json::value* cursor = reply.if_contains("next_cursor");
  // Both members must agree: a cursor beside a false or missing has_more is ignored, so a loop
  // over pages ends there.
  if (more != nullptr && more->is_bool() && more->get_bool() && cursor != nullptr &&
      cursor->is_string())
    return *cursor;
  return nullptr;
}

Result<json::array> BlocksOf(std::string_view markdown, std::string_view field) {
  json::array blocks = content::ParseMarkdownToBlocks(markdown);
  if (auto fits = content::CheckBlockLimits(blocks); !fits)
    return BadArg(field, fits.error().message());
  return blocks;
}

json::array CreatedIds(std::string_view reply) {
  json::array ids;
  json::error_code ec;
  json::value parsed = json::parse(reply, ec);
  // An unreadable reply gives an empty list, not an error.
  if (ec || !parsed.is_object()) return ids;
  if (const json::value* results = parsed.get_object().if_contains("results");
      results && results->is_array()) {
    for (const json::value& block : results->get_array()) {
      if (block.is_object()) ids.emplace_back(StringOf(block.get_object(), "id"));
    }
  }
  return ids;
}

}  // namespace quillet::mcp::tools
