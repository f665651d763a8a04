/*
 * Checks a JSON value against a schema and stops at the first mismatch, returned as a message that
 * starts with the place; an empty optional means that the value fits. CheckAgainstSchema calls
 * itself for object members and array elements, extending the path on the way down, so the
 * recursion goes no deeper than the value does. Schema keywords that it does not look up have no
 * effect.
 */
#include "mcp/schema_check.h"

#include <boost/json/serialize.hpp>
#include <cmath>

namespace quillet::mcp {

namespace json = boost::json;

namespace {

bool IsType(const json::value& v, std::string_view type) {
  if (type == "string") return v.is_string();
  if (type == "boolean") return v.is_bool();
  if (type == "object") return v.is_object();
  if (type == "array") return v.is_array();
  if (type == "null") return v.is_null();
  if (type == "number") return v.is_number();
  if (type == "integer") {
    if (v.is_int64() || v.is_uint64()) return true;
    if (v.is_double()) {
      const double d = v.get_double();
      // A whole number written as a double passes: 3.0 is an integer, 3.5 is not. The finite test
      // is needed because an infinity equals its own floor.
      return std::isfinite(d) && d == std::floor(d);
    }
  }
  return false;
}

// The top-level value has an empty path, so messages call it "arguments".
std::string Named(const std::string& path) { return path.empty() ? "arguments" : path; }

// Bounds and values may be held as signed, unsigned or double; converting them all to double lets
// them be compared. Anything that is not a number counts as 0.
double AsDouble(const json::value& v) {
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  return v.is_double() ? v.get_double() : 0;
}

}  // namespace

std::optional<std::string> CheckAgainstSchema(const json::object& schema, const json::value& value,
                                              const std::string& path) {
  if (const json::value* type = schema.if_contains("type")) {
    bool fits = false;
    std::string wanted;
    if (type->is_string()) {
      fits = IsType(value, type->get_string());
      wanted = type->get_string();
    } else if (type->is_array()) {
      // One matching type is enough, but all the names are gathered for the message, as in
      // "expected string or null".
      for (const json::value& t : type->get_array()) {
        if (!t.is_string()) continue;
        fits = fits || IsType(value, t.get_string());
        if (!wanted.empty()) wanted += " or ";
        wanted += t.get_string();
      }
    }
    if (!fits) return Named(path) + ": expected " + wanted;
  }
  if (const json::value* choices = schema.if_contains("enum"); choices && choices->is_array()) {
    bool found = false;
    for (const json::value& choice : choices->get_array()) found = found || choice == value;
    if (!found) return Named(path) + ": must be one of " + json::serialize(*choices);
  }
  // The checks from here on depend on the kind of the value, not on the declared type: with the
  // types number and null and a minimum of 1, a null passes and a 0 is refused.
  if (value.is_number()) {
    if (const json::value* min = schema.if_contains("minimum");
        min && AsDouble(value) < AsDouble(*min))
      return Named(path) + ": must be at least " + json::serialize(*min);
    if (const json::value* max = schema.if_contains("maximum");
        max && AsDouble(value) > AsDouble(*max))
      return Named(path) + ": must be at most " + json::serialize(*max);
  }
  if (value.is_string()) {
    if (const json::value* min = schema.if_contains("minLength");
        min && value.get_string().size() < static_cast<std::size_t>(AsDouble(*min)))
      return Named(path) + ": must not be empty";
  }
  if (value.is_object()) {
    const json::object& obj = value.get_object();
    const json::object* props = nullptr;
    if (const json::value* p = schema.if_contains("properties")) props = p->if_object();
    // Required names are looked up before the members are checked, so a missing member is reported
    // ahead of a badly typed one.
    if (const json::value* req = schema.if_contains("required"); req && req->is_array()) {
      for (const json::value& name : req->get_array()) {
        if (name.is_string() && !obj.contains(name.get_string()))
          return (path.empty() ? "" : path + ".") + std::string(name.get_string()) + ": required";
      }
    }
    // For members without a schema of their own: false refuses them, an object is the schema they
    // must meet, and true or no entry lets them pass unchecked.
    const json::value* extra = schema.if_contains("additionalProperties");
    for (const auto& [key, member] : obj) {
      // Paths grow by a dot and the key, and by an index for arrays: a bad second element of `b`
      // inside `a` is reported as "a.b[1]".
      const std::string where = (path.empty() ? "" : path + ".") + std::string(key);
      const json::value* sub = props != nullptr ? props->if_contains(key) : nullptr;
      if (sub != nullptr && sub->is_object()) {
        if (auto bad = CheckAgainstSchema(sub->get_object(), member, where)) return bad;
      } else if (extra != nullptr && extra->is_bool() && !extra->get_bool()) {
        return where + ": unknown argument";
      } else if (extra != nullptr && extra->is_object()) {
        if (auto bad = CheckAgainstSchema(extra->get_object(), member, where)) return bad;
      }
    }
  }
  if (value.is_array()) {
    if (const json::value* items = schema.if_contains("items"); items && items->is_object()) {
      std::size_t i = 0;
      for (const json::value& element : value.get_array()) {
        if (auto bad = CheckAgainstSchema(items->get_object(), element,
                                          Named(path) + "[" + std::to_string(i) + "]"))
          return bad;
        ++i;
      }
    }
    // The length comes after the elements, so a bad element is reported even when the array is
    // also too long.
    if (const json::value* max = schema.if_contains("maxItems");
        max && value.get_array().size() > static_cast<std::size_t>(AsDouble(*max)))
      return Named(path) + ": at most " + json::serialize(*max) + " items";
  }
  return std::nullopt;
}

}  // namespace quillet::mcp
