#pragma once
// The NDJSON export's reading of a page of query results: decoded by simdjson, several
// times faster than Boost.JSON, which keeps the export's pace that of the network; a page
// simdjson refuses (malformed, invalid UTF-8, integers beyond 64 bits) is decoded by
// Boost.JSON as every other reply is, so it reads and fails exactly as elsewhere.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "export/export_text.h"
#include "export/query_page.h"
#include "export/query_windows.h"

namespace simdjson::dom {
class parser;
}

namespace quillet::exporting {

class TypedPageReader {
 public:
  TypedPageReader();
  ~TypedPageReader();
  TypedPageReader(const TypedPageReader&) = delete;
  TypedPageReader& operator=(const TypedPageReader&) = delete;

  // Decodes `reply` and adds to `text` the typed line of each element of its `results`
  // that `keep` takes, in order. True when the service ended the query early with it.
  // `reply` is read in place when it has room for simdjson's padding after its end;
  // `arena` holds the page when Boost.JSON decodes it.
  // What is said of rows read with a fault mended is added to `notes` (DecodeQueryPage).
  Result<bool> Read(const std::string& reply, PageArena& arena, ExportText& text,
                    const std::function<bool(const RowStamp&)>& keep,
                    std::vector<std::string>& notes);

 private:
  std::unique_ptr<simdjson::dom::parser> parser_;
};

}  // namespace quillet::exporting
