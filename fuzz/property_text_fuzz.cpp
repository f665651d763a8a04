// Property values both ways. Input "type\0text": BuildPropertyValue must give a printable
// value; any other input is parsed as JSON and shown through the display and generic forms.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "properties/value.h"
#include "render/json.h"
#include "util/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (auto nul = in.find('\0'); nul != std::string_view::npos) {
    auto built = quillet::properties::BuildPropertyValue(in.substr(0, nul), in.substr(nul + 1));
    if (!quillet::render::Compact(built)) std::abort();
    quillet::properties::ExtractPropertyValue(built);
    return 0;
  }
  boost::system::error_code ec;
  boost::json::parse_options opts;
  opts.max_depth = 512;
  opts.allow_invalid_utf8 = true;
  auto v = boost::json::parse(in, ec, {}, opts);
  if (ec) return 0;
  quillet::properties::GenericText(v);
  quillet::properties::ExtractPropertyValue(v);
  quillet::util::PlainText(v);
  return 0;
}
