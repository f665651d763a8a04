#include "export/typed_value.h"

#include <array>
#include <boost/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "export/json_reader.h"
#include "properties/value.h"
#include "render/json.h"

namespace quillet::exporting {
namespace {

// What a property type's value turns into, found once for each value written.
enum class Kind {
  kText,      // title, rich_text: the plain text of its pieces
  kScalar,    // number, checkbox
  kOption,    // select, status: the option's name
  kNames,     // multi_select, files: the name of each
  kPeople,    // people: each user's name
  kRelation,  // relation: each page's ID
  kUser,      // created_by, last_edited_by
  kDate,
  kString,    // url, email, phone_number, created_time, last_edited_time
  kComputed,  // formula, rollup
  kUniqueId,
  kOther,
};

Kind KindOf(std::string_view type) {
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"title", Kind::kText},          {"rich_text", Kind::kText},
      {"number", Kind::kScalar},       {"checkbox", Kind::kScalar},
      {"select", Kind::kOption},       {"status", Kind::kOption},
      {"multi_select", Kind::kNames},  {"files", Kind::kNames},
      {"people", Kind::kPeople},       {"relation", Kind::kRelation},
      {"created_by", Kind::kUser},     {"last_edited_by", Kind::kUser},
      {"date", Kind::kDate},           {"url", Kind::kString},
      {"email", Kind::kString},        {"phone_number", Kind::kString},
      {"created_time", Kind::kString}, {"last_edited_time", Kind::kString},
      {"formula", Kind::kComputed},    {"rollup", Kind::kComputed},
      {"unique_id", Kind::kUniqueId},
  };
  // Names of other lengths are passed over without comparing their bytes.
  for (const auto& [name, kind] : kKinds)
    if (name.size() == type.size() && name == type) return kind;
  return Kind::kOther;
}

// Writes the typed values of a decoded reply's values (see json_reader.h) as compact JSON.
class TypedWriter {
 public:
  using Value = BoostReader::Value;
  explicit TypedWriter(std::string& out) : out_(out) {}

  // False for a number without a JSON form.
  bool Property(const Value& prop) {
    const auto [type, v] = TypeAndValue(prop);
    if (type.empty() || !v) return Null();
    switch (KindOf(type)) {
      case Kind::kText: {
        // Most texts are one piece: it is written as it stands, without a copy.
        std::string_view first;
        std::string joined;
        std::size_t pieces = 0;
        BoostReader::Each(v, [&](const Value& item) {
          const std::string_view piece =
              BoostReader::String(BoostReader::Member(item, "plain_text"));
          if (pieces++ == 0) {
            first = piece;
            return;
          }
          if (pieces == 2) joined.assign(first);
          joined.append(piece);
        });
        return TextOrNull(pieces > 1 ? std::string_view(joined) : first);
      }
      case Kind::kScalar: return Scalar(v);
      case Kind::kOption: return TextOrNull(BoostReader::String(BoostReader::Member(v, "name")));
      case Kind::kNames: return FieldOfEach(v, "name");
      case Kind::kPeople: return FieldOfEach(v, "user");
      case Kind::kRelation: return FieldOfEach(v, "id");
      case Kind::kUser: return UserName(v);
      case Kind::kDate: return Date(v);
      case Kind::kString: return TextOrNull(BoostReader::String(v));
      case Kind::kComputed: return Computed(v);
      case Kind::kUniqueId: {
        if (!BoostReader::IsObject(v)) return Null();
        const auto [number_value, prefix_value] =
            MembersOf<2>(v, {std::string_view("number"), std::string_view("prefix")});
        const boost::json::value number = BoostReader::Scalar(number_value);
        if (!number.is_number()) return Null();
        const std::string_view prefix = BoostReader::String(prefix_value);
        if (prefix.empty()) return Scalar(number);
        return TextOrNull(std::string(prefix) + "-" + properties::GenericText(number));
      }
      case Kind::kOther: break;
    }
    return Null();
  }

 private:
  // A property's "type" and the member that type names. Properties hold a few members
  // ("id", "type", the value): they are read in one pass and looked through after.
  std::pair<std::string_view, Value> TypeAndValue(const Value& prop) {
    constexpr std::size_t kFew = 8;
    std::array<std::string_view, kFew> names;
    std::array<BoostReader::Value, kFew> values;
    std::size_t count = 0;
    std::size_t type_at = kFew;
    BoostReader::EachMember(prop, [&](std::string_view name, const BoostReader::Value& value) {
      if (count < kFew) {
        names[count] = name;
        values[count] = value;
        if (name == "type") type_at = count;
      }
      ++count;  // past kFew: counted only
    });
    if (count > kFew) {
      const std::string_view type = BoostReader::String(BoostReader::Member(prop, "type"));
      return {type, BoostReader::Member(prop, type)};
    }
    if (type_at == kFew) return {};
    const std::string_view type = BoostReader::String(values[type_at]);
    for (std::size_t i = count; i-- > 0;)
      if (names[i] == type) return {type, values[i]};
    return {type, Value()};
  }

  bool Null() {
    out_ += "null";
    return true;
  }
  bool TextOrNull(std::string_view text) {
    if (text.empty()) return Null();
    render::AppendQuoted(out_, text);
    return true;
  }
  bool Scalar(const boost::json::value& v) {
    if (v.is_null()) return Null();
    return render::AppendCompact(out_, v).has_value();
  }
  bool Scalar(const Value& v) { return Scalar(BoostReader::Scalar(v)); }

  // A user object's name, its ID when the integration may not see names.
  bool UserName(const Value& user) {
    std::string_view name = BoostReader::String(BoostReader::Member(user, "name"));
    if (name.empty()) name = BoostReader::String(BoostReader::Member(user, "id"));
    return TextOrNull(name);
  }

  bool Date(const Value& date) {
    const std::string_view start = BoostReader::String(BoostReader::Member(date, "start"));
    const std::string_view end = BoostReader::String(BoostReader::Member(date, "end"));
    if (start.empty()) return Null();
    if (end.empty()) return TextOrNull(start);
    out_ += "{\"end\":";
    render::AppendQuoted(out_, end);
    out_ += ",\"start\":";
    render::AppendQuoted(out_, start);
    out_ += '}';
    return true;
  }

  // The named field of each object of a list (objects only); an empty list for a non-list.
  bool FieldOfEach(const Value& list, std::string_view field) {
    char separator = '[';
    BoostReader::Each(list, [&](const Value& el) {
      if (!BoostReader::IsObject(el)) return;
      out_ += separator;
      separator = ',';
      if (field == "user") {
        UserName(el);
      } else {
        TextOrNull(BoostReader::String(BoostReader::Member(el, field)));
      }
    });
    if (separator == '[') out_ += '[';
    out_ += ']';
    return true;
  }

  // Formula and rollup results: {"type":T, T: value}; a rollup array holds property-like items.
  bool Computed(const Value& inner) {
    if (!BoostReader::IsObject(inner)) return Null();
    const std::string_view type = BoostReader::String(BoostReader::Member(inner, "type"));
    const Value v = BoostReader::Member(inner, type);
    if (!v) return Null();
    if (type == "date") return Date(v);
    if (type == "array") {
      char separator = '[';
      bool ok = true;
      BoostReader::Each(v, [&](const Value& el) {
        out_ += separator;
        separator = ',';
        ok = ok && Property(el);
      });
      if (separator == '[') out_ += '[';
      out_ += ']';
      return ok;
    }
    if (type == "string")
      return BoostReader::IsString(v) ? TextOrNull(BoostReader::String(v)) : Null();
    return Scalar(v);
  }

  std::string& out_;
};

bool AppendTyped(std::string& out, const BoostReader::Value& prop) {
  const std::size_t before = out.size();
  if (TypedWriter(out).Property(prop)) return true;
  out.resize(before);
  return false;
}

}  // namespace

bool AppendTypedValue(std::string& out, const boost::json::value& prop) {
  return AppendTyped(out, &prop);
}

}  // namespace quillet::exporting
