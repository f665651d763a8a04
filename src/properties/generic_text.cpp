// The generic text form of JSON values, used for numbers and for formula and rollup results
// whose shape the display does not inspect.
#include <algorithm>
#include <boost/json.hpp>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "properties/value.h"

namespace quillet::properties {
namespace {

// Shortest round-trip digits; plain notation for decimal exponents -4..5, otherwise
// d.ddde±XX (1e+06, 1.234567e+06, 1e-05).
std::string FormatNumber(double v) {
  // These two must be handled first: their text has no exponent, and the steps below rely on
  // finding an 'e'.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char buf[64];
  // The scientific form gives digits and exponent separately: 12.5 is written "1.25e+01", which
  // yields digits "125" and exponent 1.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);

  std::string sign;
  std::size_t pos = 0;
  if (sci[0] == '-') sign = "-", pos = 1;
  std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = pos; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  int exp = std::stoi(sci.substr(e + 1));

  if (exp < -4 || exp > 5) return sci;  // to_chars already writes e±XX with two digits
  std::string out = sign;
  if (exp < 0) {
    out += "0.";
    // 0.00123 is 1.23e-03: two zeros follow "0.", then "123".
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  } else {
    std::size_t int_len = static_cast<std::size_t>(exp) + 1;
    // Too few digits to reach the units place are padded: 1200 has digits "12" and int_len 4, so
    // two zeros are added. Otherwise the point goes after int_len digits, "125" with int_len 2
    // giving "12.5".
    if (digits.size() <= int_len) {
      out += digits;
      out.append(int_len - digits.size(), '0');
    } else {
      out += digits.substr(0, int_len);
      out += '.';
      out += digits.substr(int_len);
    }
  }
  return out;
}

// Appends to one shared string and calls itself for nested values. Strings go in bare, without
// quotes or escapes, so the text cannot be parsed back. Integers pass through double and follow
// the same notation rule as fractions: 1000000 prints as 1e+06. An array reads [1 2], an object
// map[a:1 b:2].
void Append(std::string& out, const boost::json::value& v) {
  switch (v.kind()) {
    case boost::json::kind::string: out.append(v.get_string().data(), v.get_string().size()); break;
    case boost::json::kind::double_: out += FormatNumber(v.get_double()); break;
    case boost::json::kind::int64: out += FormatNumber(static_cast<double>(v.get_int64())); break;
    case boost::json::kind::uint64: out += FormatNumber(static_cast<double>(v.get_uint64())); break;
    case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
    case boost::json::kind::null: out += "<nil>"; break;
    case boost::json::kind::array: {
      out += '[';
      bool first = true;
      for (const auto& el : v.get_array()) {
        if (!first) out += ' ';
        first = false;
        Append(out, el);
      }
      out += ']';
      break;
    }
    case boost::json::kind::object: {
      const auto& obj = v.get_object();
      // Pointers to the members are sorted by key, so equal objects print alike whatever order
      // their members came in, and nothing is copied. They stay valid because `v` is not changed
      // meanwhile.
      std::vector<const boost::json::key_value_pair*> members;
      members.reserve(obj.size());
      for (const auto& kv : obj) members.push_back(&kv);
      std::sort(members.begin(), members.end(), [](auto* a, auto* b) {
        return std::string_view(a->key()) < std::string_view(b->key());
      });
      out += "map[";
      bool first = true;
      for (const auto* kv : members) {
        if (!first) out += ' ';
        first = false;
        out.append(kv->key().data(), kv->key().size());
        out += ':';
        Append(out, kv->value());
      }
      out += ']';
      break;
    }
  }
}

}  // namespace

std::string GenericText(const boost::json::value& value) {
  std::string out;
  Append(out, value);
  return out;
}

}  // namespace quillet::properties
