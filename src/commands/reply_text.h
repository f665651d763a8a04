#pragma once
// Reading text out of replies the forgiving way: a missing or mistyped member reads as empty.
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

namespace quillet::commands {

inline std::string ReadString(const boost::json::object& obj, std::string_view key) {
  const auto* v = obj.if_contains(key);
  return v != nullptr && v->is_string() ? std::string(v->as_string()) : std::string();
}

// Timestamps in lists show their date: the first 10 characters, or a shorter text whole.
inline std::string DateOf(std::string_view timestamp) {
  return std::string(timestamp.substr(0, 10));
}

}  // namespace quillet::commands
