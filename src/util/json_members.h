#pragma once
// Reading reply members the forgiving way: missing or mistyped members read as empty.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

namespace quillet::util {

inline std::string StringMember(const boost::json::object& obj, std::string_view key) {
  const auto* v = obj.if_contains(key);
  if (v == nullptr || !v->is_string()) return {};
  return std::string(v->as_string());
}

// The member as an object, or nullptr when missing or of another kind.
inline const boost::json::object* ObjectMember(const boost::json::object& obj,
                                               std::string_view key) {
  const auto* v = obj.if_contains(key);
  return v != nullptr ? v->if_object() : nullptr;
}

}  // namespace quillet::util
