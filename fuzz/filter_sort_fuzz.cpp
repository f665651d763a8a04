// Filter and sort expressions of `db query` against a schema with every common property
// type: any expression parses or fails with a message, and every filter has a JSON form.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "properties/filter.h"
#include "render/json.h"

namespace {
const boost::json::object& Schema() {
  static const boost::json::object schema = [] {
    boost::json::object props;
    for (const char* t : {"title", "rich_text", "number", "select", "multi_select", "status",
                          "date", "checkbox", "people", "url", "email", "phone_number", "relation",
                          "formula", "created_time", "unique_id"}) {
      props[t] = {{"id", "x"}, {"name", t}, {"type", t}};
      props[std::string(t) + " x"] = {{"type", t}};  // names with spaces
    }
    return props;
  }();
  return schema;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view expr(reinterpret_cast<const char*>(data), size);
  for (const boost::json::object* props :
       {&Schema(), static_cast<const boost::json::object*>(nullptr)}) {
    auto filter = quillet::properties::ParseFilter(expr, props);
    if (filter && !quillet::render::Compact(*filter)) std::abort();
    if (!filter && filter.error().message().empty()) std::abort();
  }
  if (auto sort = quillet::properties::ParseSort(expr)) {
    if (!quillet::render::Compact(*sort)) std::abort();
  } else if (sort.error().message().empty()) {
    std::abort();
  }
  return 0;
}
