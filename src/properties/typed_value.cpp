#include "properties/typed_value.h"

#include <boost/json.hpp>
#include <string>
#include <string_view>

#include "properties/value.h"

namespace quillet::properties {
namespace {

namespace json = boost::json;

std::string_view StringOr(const json::object& obj, std::string_view key) {
  const json::value* v = obj.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

json::value TextOrNull(std::string_view text) {
  if (text.empty()) return nullptr;
  return json::string(text);
}

// A user object's name, its ID when the integration may not see names.
json::value UserName(const json::value& user) {
  if (!user.is_object()) return nullptr;
  std::string_view name = StringOr(user.get_object(), "name");
  if (name.empty()) name = StringOr(user.get_object(), "id");
  return TextOrNull(name);
}

json::value Date(const json::value& date) {
  if (!date.is_object()) return nullptr;
  const auto& obj = date.get_object();
  std::string_view start = StringOr(obj, "start");
  std::string_view end = StringOr(obj, "end");
  if (start.empty()) return nullptr;
  if (end.empty()) return json::string(start);
  return json::object{{"start", start}, {"end", end}};
}

json::array FieldOfEach(const json::value& list, std::string_view field) {
  json::array out;
  if (!list.is_array()) return out;
  for (const auto& el : list.get_array()) {
    if (!el.is_object()) continue;
    if (field == "user") {
      out.push_back(UserName(el));
    } else {
      out.push_back(TextOrNull(StringOr(el.get_object(), field)));
    }
  }
  return out;
}

// Formula and rollup results: {"type":T, T: value}; a rollup array holds property-like items.
json::value Computed(const json::value& inner) {
  if (!inner.is_object()) return nullptr;
  const auto& obj = inner.get_object();
  const std::string_view type = StringOr(obj, "type");
  const json::value* v = obj.if_contains(type);
  if (v == nullptr) return nullptr;
  if (type == "date") return Date(*v);
  if (type == "array") {
    json::array out;
    if (v->is_array())
      for (const auto& el : v->get_array()) out.push_back(TypedPropertyValue(el));
    return out;
  }
  if (type == "string") return v->is_string() ? TextOrNull(v->get_string()) : json::value();
  if (v->is_number() || v->is_bool()) return *v;
  return nullptr;
}

}  // namespace

json::value TypedPropertyValue(const json::value& prop) {
  if (!prop.is_object()) return nullptr;
  const auto& obj = prop.get_object();
  const std::string_view type = StringOr(obj, "type");
  const json::value* v = obj.if_contains(type);
  if (type.empty() || v == nullptr) return nullptr;

  if (type == "title" || type == "rich_text") return TextOrNull(extractPlainTextFromRichText(*v));
  if (type == "number" || type == "checkbox")
    return v->is_number() || v->is_bool() ? *v : json::value();
  if (type == "select" || type == "status")
    return v->is_object() ? TextOrNull(StringOr(v->get_object(), "name")) : json::value();
  if (type == "multi_select" || type == "files") return FieldOfEach(*v, "name");
  if (type == "people") return FieldOfEach(*v, "user");
  if (type == "relation") return FieldOfEach(*v, "id");
  if (type == "created_by" || type == "last_edited_by") return UserName(*v);
  if (type == "date") return Date(*v);
  if (type == "url" || type == "email" || type == "phone_number" || type == "created_time" ||
      type == "last_edited_time")
    return v->is_string() ? TextOrNull(v->get_string()) : json::value();
  if (type == "formula" || type == "rollup") return Computed(*v);
  if (type == "unique_id" && v->is_object()) {
    const json::value* number = v->get_object().if_contains("number");
    if (number == nullptr || !number->is_number()) return nullptr;
    std::string_view prefix = StringOr(v->get_object(), "prefix");
    if (prefix.empty()) return *number;
    return json::string(std::string(prefix) + "-" + GenericText(*number));
  }
  return nullptr;
}

}  // namespace quillet::properties
