// The typed NDJSON row of any result element, and a property read alone: whatever the
// element holds, what is written is one line of JSON that reads back.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/client.h"
#include "export/export_text.h"
#include "export/typed_value.h"

namespace {

void RequireJsonLine(std::string_view text) {
  if (text.find('\n') != std::string_view::npos) std::abort();
  boost::system::error_code ec;
  (void)boost::json::parse(text, ec);
  if (ec) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto decoded = quillet::client::DecodeObject(text);
  if (!decoded) return 0;
  const boost::json::value value(std::move(*decoded));

  std::string typed;
  if (quillet::exporting::AppendTypedValue(typed, value)) RequireJsonLine(typed);

  const std::vector<std::string> columns = {"Name", "n", "id", "a"};
  quillet::exporting::ExportText row(quillet::exporting::ExportFormat::kNdjson, columns);
  if (row.AddTyped(value).has_value() && !row.text().empty()) {
    std::string_view line = row.text();
    if (line.back() != '\n') std::abort();
    line.remove_suffix(1);
    RequireJsonLine(line);
  }
  return 0;
}
