#pragma once
// The reading of a decoded reply that the export's mappings are written against: a missing
// member reads as null, and a repeated key as its last occurrence, as Boost.JSON keeps it.
#include <array>
#include <boost/json/value.hpp>
#include <cstddef>
#include <string_view>

namespace quillet::exporting {

struct BoostReader {
  using Value = const boost::json::value*;  // null: missing

  static bool IsObject(Value v) { return v != nullptr && v->is_object(); }
  static bool IsArray(Value v) { return v != nullptr && v->is_array(); }
  static bool IsString(Value v) { return v != nullptr && v->is_string(); }
  // The text of a string; empty for anything else.
  static std::string_view String(Value v) {
    return IsString(v) ? std::string_view(v->get_string()) : std::string_view();
  }
  static Value Member(Value obj, std::string_view key) {
    return IsObject(obj) ? obj->get_object().if_contains(key) : nullptr;
  }
  template <class F>
  static void Each(Value list, F&& f) {
    if (IsArray(list))
      for (const auto& el : list->get_array()) f(Value(&el));
  }
  // f(key, value) for each member of an object, in order.
  template <class F>
  static void EachMember(Value obj, F&& f) {
    if (IsObject(obj))
      for (const auto& member : obj->get_object())
        f(std::string_view(member.key()), Value(&member.value()));
  }
  // A number or boolean as the JSON printer takes it; null for anything else.
  static boost::json::value Scalar(Value v) {
    if (v == nullptr || !(v->is_number() || v->is_bool())) return nullptr;
    return *v;
  }
};

// The members named by `keys` of an object, found in one pass over it (a repeated key: its
// last occurrence); missing ones stay null.
template <std::size_t N>
std::array<BoostReader::Value, N> MembersOf(BoostReader::Value obj,
                                            const std::array<std::string_view, N>& keys) {
  std::array<BoostReader::Value, N> found{};
  BoostReader::EachMember(obj, [&](std::string_view name, BoostReader::Value value) {
    for (std::size_t i = 0; i < N; ++i)
      if (name == keys[i]) found[i] = value;
  });
  return found;
}

}  // namespace quillet::exporting
