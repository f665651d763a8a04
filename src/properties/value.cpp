#include "properties/value.h"

#include <boost/json.hpp>
#include <string>

#include "properties/checkbox.h"
#include "properties/number.h"
#include "util/json_members.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::properties {
namespace {

namespace json = boost::json;

const json::value* Member(const json::object& obj, std::string_view key) {
  return obj.if_contains(key);
}

// "name" of an object member ("select", "created_by" ...), empty when absent.
std::string NameOf(const json::object& obj, std::string_view key) {
  const json::value* v = Member(obj, key);
  // An unset select arrives as null rather than an object, and ends here as empty text.
  if (v == nullptr || !v->is_object()) return {};
  return util::StringMember(v->get_object(), "name");
}

// `field` of every object element of the array member `key`, joined with ", ".
std::string JoinField(const json::object& obj, std::string_view key, std::string_view field) {
  const json::value* v = Member(obj, key);
  if (v == nullptr || !v->is_array()) return {};
  std::string out;
  // A flag, not out.empty(), decides on the separator: an element whose field is empty still holds
  // its place, so "" and "B" give ", B". Elements that are not objects are skipped without one.
  bool first = true;
  for (const auto& el : v->get_array()) {
    if (!el.is_object()) continue;
    if (!first) out += ", ";
    first = false;
    out += util::StringMember(el.get_object(), field);
  }
  return out;
}

// Each person's name, or the user's ID when the name is not shared with the integration, so
// that nobody is left out (and the text can be written back).
std::string JoinPeople(const json::object& obj) {
  const json::value* v = Member(obj, "people");
  if (v == nullptr || !v->is_array()) return {};
  std::string out;
  for (const auto& el : v->get_array()) {
    if (!el.is_object()) continue;
    std::string name = util::StringMember(el.get_object(), "name");
    if (name.empty()) name = util::StringMember(el.get_object(), "id");
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// Formula and rollup: the member named by the inner `type`, in generic text form.
std::string ComputedValue(const json::object& obj, std::string_view key) {
  const json::value* v = Member(obj, key);
  if (v == nullptr || !v->is_object()) return {};
  const auto& inner = v->get_object();
  // {"type":"number","number":3.5} leads to the member "number" and the text "3.5". A type naming
  // no member gives null here.
  const json::value* result = Member(inner, util::StringMember(inner, "type"));
  // An empty result (a formula over empty properties) is an empty cell, not "<nil>".
  if (result == nullptr || result->is_null()) return {};
  return GenericText(*result);
}

std::string DateText(const json::object& obj) {
  const json::value* v = Member(obj, "date");
  if (v == nullptr || !v->is_object()) return {};
  std::string start = util::StringMember(v->get_object(), "start");
  std::string end = util::StringMember(v->get_object(), "end");
  // A single day has no end and shows its start alone; a range shows as "2026-01-01 → 2026-01-05".
  if (end.empty()) return start;
  return start + " → " + end;
}

// Calls nest to build deeper objects: Single("date", Single("start", x)) is {"date":{"start":x}}.
json::object Single(std::string_view key, json::value value) {
  json::object out;
  out[key] = std::move(value);
  return out;
}

json::object Named(std::string_view name) {
  json::object out;
  out["name"] = name;
  return out;
}

}  // namespace

json::value BuildPropertyValue(std::string_view propType, std::string_view value) {
  if (propType == "title") return Single("title", util::PlainRichText(value));
  if (propType == "number") {
    if (auto n = ParseDecimal(value)) return Single("number", *n);
    // Not a number: sent as typed so the service names the problem.
    return Single("number", json::string(value));
  }
  if (propType == "select" || propType == "status") return Single(propType, Named(value));
  if (propType == "multi_select") {
    json::array options;
    std::size_t start = 0;
    while (true) {
      std::size_t comma = value.find(',', start);
      std::string_view piece = value.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      options.push_back(Named(util::TrimSpace(piece)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return Single("multi_select", std::move(options));
  }
  if (propType == "date") return Single("date", Single("start", json::string(value)));
  if (propType == "checkbox") return Single("checkbox", CheckboxWord(value).value_or(false));
  if (propType == "url" || propType == "email" || propType == "phone_number")
    return Single(propType, json::string(value));
  // rich_text, and every type that has no text form of its own.
  return Single("rich_text", util::PlainRichText(value));
}

std::string ExtractPropertyValue(const json::value& prop) {
  if (!prop.is_object()) return {};
  const auto& obj = prop.get_object();
  const json::value* type_value = Member(obj, "type");
  const std::string_view type = type_value != nullptr && type_value->is_string()
                                    ? std::string_view(type_value->get_string())
                                    : std::string_view();

  if (type == "title" || type == "rich_text") {
    const json::value* v = Member(obj, type);
    return v == nullptr ? std::string() : util::PlainText(*v);
  }
  if (type == "number") {
    const json::value* v = Member(obj, "number");
    if (v == nullptr || v->is_null()) return {};
    return GenericText(*v);
  }
  if (type == "select" || type == "status" || type == "created_by" || type == "last_edited_by")
    return NameOf(obj, type);
  if (type == "multi_select" || type == "files") return JoinField(obj, type, "name");
  if (type == "people") return JoinPeople(obj);
  if (type == "relation") return JoinField(obj, type, "id");
  if (type == "date") return DateText(obj);
  if (type == "checkbox") {
    const json::value* v = Member(obj, "checkbox");
    if (v == nullptr || !v->is_bool()) return {};
    return v->get_bool() ? "✓" : "✗";
  }
  if (type == "url" || type == "email" || type == "phone_number" || type == "created_time" ||
      type == "last_edited_time")
    return util::StringMember(obj, type);
  if (type == "formula" || type == "rollup") return ComputedValue(obj, type);
  return {};
}

}  // namespace quillet::properties
