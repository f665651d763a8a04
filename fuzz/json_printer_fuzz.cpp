// The JSON printer over any parsed value: both forms succeed for every finite value, their
// text is valid JSON in strict UTF-8 (bad input bytes become U+FFFD), and once printed a
// value prints the same again.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/json.h"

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
  if (!indented || !compact) std::abort();  // parsed JSON has no NaN or infinity
  boost::json::parse_options strict;
  strict.max_depth = 512;
  auto back = boost::json::parse(*compact, ec, {}, strict);
  if (ec) std::abort();
  if (boost::json::parse(*indented, ec, {}, strict) != back || ec) std::abort();
  auto again = quillet::render::Compact(back);
  if (!again) std::abort();
  if (boost::json::parse(*again, ec, {}, strict) != back || ec) std::abort();
  return 0;
}
