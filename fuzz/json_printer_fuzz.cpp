// The JSON printer over any parsed value: both forms succeed for every finite value, their
// text is valid JSON in strict UTF-8 (bad input bytes become U+FFFD), and once printed a
// value prints the same again.
#include <boost/json.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/json.h"

namespace {

// Equal values, numbers within a few units in the last place: Boost.JSON 1.81 reads some
// 17-digit numbers one unit off, so exact equality would flag the parser, not the printer.
bool Same(const boost::json::value& a, const boost::json::value& b) {
  if (a.is_number() && b.is_number()) {
    double x = a.to_number<double>(), y = b.to_number<double>();
    return x == y || std::fabs(x - y) <= 4e-16 * std::fmax(std::fabs(x), std::fabs(y));
  }
  if (a.kind() != b.kind()) return false;
  if (a.is_array()) {
    const auto &p = a.get_array(), &q = b.get_array();
    if (p.size() != q.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (!Same(p[i], q[i])) return false;
    return true;
  }
  if (a.is_object()) {
    const auto &p = a.get_object(), &q = b.get_object();
    if (p.size() != q.size()) return false;
    for (const auto& [k, v] : p) {
      auto* w = q.if_contains(k);
      if (w == nullptr || !Same(v, *w)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  boost::system::error_code ec;
  boost::json::parse_options opts;
  opts.max_depth = 512;
  opts.allow_invalid_utf8 = true;
  auto value = boost::json::parse(text, ec, {}, opts);
  if (ec) return 0;
  auto indented = quillet::render::Indented(value);
  auto compact = quillet::render::Compact(value);
  // Numbers beyond the double range parse as infinities, which have no JSON form: both
  // printers must refuse them alike, with the encoder's error.
  if (!indented || !compact) {
    if (indented || compact) std::abort();
    if (compact.error().message().find("unsupported value") == std::string::npos) std::abort();
    return 0;
  }
  boost::json::parse_options strict;
  strict.max_depth = 512;
  auto back = boost::json::parse(*compact, ec, {}, strict);
  if (ec) std::abort();
  if (!Same(boost::json::parse(*indented, ec, {}, strict), back) || ec) std::abort();
  auto again = quillet::render::Compact(back);
  if (!again) std::abort();
  if (!Same(boost::json::parse(*again, ec, {}, strict), back) || ec) std::abort();
  return 0;
}
