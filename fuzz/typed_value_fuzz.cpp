// The typed NDJSON row of a result element as either decoder reads it: whenever simdjson
// and Boost.JSON both read a text as an object with the same numbers, the rows (and a
// property read alone) agree. (Boost.JSON may read a long number one unit in the last
// place away from the correctly rounded value simdjson reads.)
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/client.h"
#include "export/export_text.h"
#include "export/typed_value.h"

namespace {

// Whether every number reads alike in both trees (a repeated key: its last occurrence).
bool SameNumbers(const boost::json::value& b, simdjson::dom::element s) {
  using simdjson::dom::element_type;
  switch (s.type()) {
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: return b.is_number() && b.to_number<double>() == double(s);
    case element_type::ARRAY: {
      if (!b.is_array()) return false;
      std::size_t i = 0;
      for (simdjson::dom::element el : simdjson::dom::array(s))
        if (i >= b.get_array().size() || !SameNumbers(b.get_array()[i++], el)) return false;
      return true;
    }
    case element_type::OBJECT: {
      if (!b.is_object()) return false;
      const simdjson::dom::object members(s);
      for (auto field : members) {
        simdjson::dom::element last = field.value;
        for (auto other : members)
          if (other.key == field.key) last = other.value;
        const boost::json::value* match = b.get_object().if_contains(field.key);
        if (match == nullptr || !SameNumbers(*match, last)) return false;
      }
      return true;
    }
    default: return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  simdjson::dom::parser parser;
  simdjson::dom::element element;
  if (parser.parse(text).get(element) != simdjson::SUCCESS) return 0;
  auto decoded = quillet::client::DecodeObject(text);
  if (!decoded || element.type() != simdjson::dom::element_type::OBJECT) return 0;
  const boost::json::value value(std::move(*decoded));
  if (!SameNumbers(value, element)) return 0;

  std::string from_boost, from_simdjson;
  const bool boost_ok = quillet::exporting::AppendTypedValue(from_boost, value);
  const bool simdjson_ok = quillet::exporting::AppendTypedValue(from_simdjson, element);
  if (boost_ok != simdjson_ok || from_boost != from_simdjson) std::abort();

  const std::vector<std::string> columns = {"Name", "n", "id", "a"};
  using quillet::exporting::ExportFormat;
  quillet::exporting::ExportText boost_row(ExportFormat::kNdjson, columns);
  quillet::exporting::ExportText simdjson_row(ExportFormat::kNdjson, columns);
  const bool boost_added = boost_row.AddTyped(value).has_value();
  const bool simdjson_added = simdjson_row.AddTyped(element).has_value();
  if (boost_added != simdjson_added || boost_row.text() != simdjson_row.text()) std::abort();
  return 0;
}
