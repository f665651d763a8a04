/*
 * Reduces a property object to a plain JSON value: text, number, boolean, list, a start and end
 * pair, or null. TypedPropertyValue reads the "type" member, takes the member of that name as the
 * payload and picks a helper by type. Computed repeats this one level down for formulas and
 * rollups, and calls TypedPropertyValue again for the items of a rollup array. Parts that are
 * absent or of the wrong shape give null or an empty list, not an error. The storage pointer goes
 * along to the helpers so that the result is built in the caller's memory resource.
 */
#include "properties/typed_value.h"

#include <boost/json.hpp>
#include <string>
#include <string_view>

#include "properties/value.h"
#include "util/rich_text.h"

namespace quillet::properties {
namespace {

namespace json = boost::json;

// An absent member and one that is not a string both read as empty. The view points into `obj` and
// must not outlive it.
std::string_view StringOr(const json::object& obj, std::string_view key) {
  const json::value* v = obj.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

// Empty text becomes null, so a reader has one form of "no value" to test for.
json::value TextOrNull(std::string_view text, const json::storage_ptr& sp) {
  if (text.empty()) return json::value(sp);
  return json::string(text, sp);
}

// A user object's name, its ID when the integration may not see names.
json::value UserName(const json::value& user, const json::storage_ptr& sp) {
  if (!user.is_object()) return json::value(sp);
  std::string_view name = StringOr(user.get_object(), "name");
  if (name.empty()) name = StringOr(user.get_object(), "id");
  return TextOrNull(name, sp);
}

// A single date is a plain string, a range an object with "start" and "end"; readers must expect
// both. Without a start the result is null, even if an end is given.
json::value Date(const json::value& date, const json::storage_ptr& sp) {
  if (!date.is_object()) return json::value(sp);
  const auto& obj = date.get_object();
  std::string_view start = StringOr(obj, "start");
  std::string_view end = StringOr(obj, "end");
  if (start.empty()) return json::value(sp);
  if (end.empty()) return json::string(start, sp);
  return json::object({{"start", start}, {"end", end}}, sp);
}

// `field` names the member to take from each object, except "user", which selects the name-or-ID
// rule of UserName. Elements that are not objects are dropped, while an object without the field
// leaves a null in the list.
json::array FieldOfEach(const json::value& list, std::string_view field,
                        const json::storage_ptr& sp) {
  json::array out(sp);
  if (!list.is_array()) return out;
  out.reserve(list.get_array().size());
  for (const auto& el : list.get_array()) {
    if (!el.is_object()) continue;
    if (field == "user") {
      out.push_back(UserName(el, sp));
    } else {
      out.push_back(TextOrNull(StringOr(el.get_object(), field), sp));
    }
  }
  return out;
}

// A number or boolean of the reply, in `sp`.
json::value Scalar(const json::value& v, const json::storage_ptr& sp) {
  return v.is_number() || v.is_bool() ? json::value(v, sp) : json::value(sp);
}

// Formula and rollup results: {"type":T, T: value}; a rollup array holds property-like items.
json::value Computed(const json::value& inner, const json::storage_ptr& sp) {
  if (!inner.is_object()) return json::value(sp);
  const auto& obj = inner.get_object();
  const std::string_view type = StringOr(obj, "type");
  // The payload sits under the name of its type: {"type": "number", "number": 4} gives 4.
  const json::value* v = obj.if_contains(type);
  if (v == nullptr) return json::value(sp);
  if (type == "date") return Date(*v, sp);
  if (type == "array") {
    json::array out(sp);
    if (v->is_array())
      for (const auto& el : v->get_array()) out.push_back(TypedPropertyValue(el, sp));
    return out;
  }
  // Strings are taken here because Scalar passes only numbers and booleans and turns the rest into
  // null.
  if (type == "string") return v->is_string() ? TextOrNull(v->get_string(), sp) : json::value(sp);
  return Scalar(*v, sp);
}

}  // namespace

json::value TypedPropertyValue(const json::value& prop, json::storage_ptr sp) {
  if (!prop.is_object()) return json::value(sp);
  const auto& obj = prop.get_object();
  const std::string_view type = StringOr(obj, "type");
  const json::value* v = obj.if_contains(type);
  if (type.empty() || v == nullptr) return json::value(sp);

  if (type == "title" || type == "rich_text")
    return TextOrNull(util::PlainText(*v), sp);
  if (type == "number" || type == "checkbox") return Scalar(*v, sp);
  if (type == "select" || type == "status")
    return v->is_object() ? TextOrNull(StringOr(v->get_object(), "name"), sp) : json::value(sp);
  if (type == "multi_select" || type == "files") return FieldOfEach(*v, "name", sp);
  if (type == "people") return FieldOfEach(*v, "user", sp);
  if (type == "relation") return FieldOfEach(*v, "id", sp);
  if (type == "created_by" || type == "last_edited_by") return UserName(*v, sp);
  if (type == "date") return Date(*v, sp);
  if (type == "url" || type == "email" || type == "phone_number" || type == "created_time" ||
      type == "last_edited_time")
    return v->is_string() ? TextOrNull(v->get_string(), sp) : json::value(sp);
  if (type == "formula" || type == "rollup") return Computed(*v, sp);
  // With the prefix "BUG" the number 12 becomes the string "BUG-12"; without a prefix it stays a
  // number, so the JSON type depends on the prefix.
  if (type == "unique_id" && v->is_object()) {
    const json::value* number = v->get_object().if_contains("number");
    if (number == nullptr || !number->is_number()) return json::value(sp);
    std::string_view prefix = StringOr(v->get_object(), "prefix");
    if (prefix.empty()) return json::value(*number, sp);
    return json::string(std::string(prefix) + "-" + GenericText(*number), sp);
  }
  // Types with no branch above end as null, and so does a unique_id whose payload is not an
  // object.
  return json::value(sp);
}

}  // namespace quillet::properties
