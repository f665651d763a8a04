// The typed NDJSON row of a result element as either decoder reads it: whenever simdjson
// and Boost.JSON both read a text as an object, the rows (and a property read alone) agree.
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/client.h"
#include "commands/db/export_format.h"
#include "properties/typed_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  simdjson::dom::parser parser;
  simdjson::dom::element element;
  if (parser.parse(text).get(element) != simdjson::SUCCESS) return 0;
  auto decoded = quillet::client::DecodeObject(text);
  if (!decoded || element.type() != simdjson::dom::element_type::OBJECT) return 0;
  const boost::json::value value(std::move(*decoded));

  std::string from_boost, from_simdjson;
  const bool boost_ok = quillet::properties::AppendTypedValue(from_boost, value);
  const bool simdjson_ok = quillet::properties::AppendTypedValue(from_simdjson, element);
  if (boost_ok != simdjson_ok || from_boost != from_simdjson) std::abort();

  const std::vector<std::string> columns = {"Name", "n", "id", "a"};
  using quillet::commands::ExportFormat;
  quillet::commands::ExportText boost_row(ExportFormat::kNdjson, columns);
  quillet::commands::ExportText simdjson_row(ExportFormat::kNdjson, columns);
  const bool boost_added = boost_row.AddTyped(value).has_value();
  const bool simdjson_added = simdjson_row.AddTyped(element).has_value();
  if (boost_added != simdjson_added || boost_row.text() != simdjson_row.text()) std::abort();
  return 0;
}
