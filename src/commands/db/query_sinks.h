#pragma once
// Where `db query`'s rows go as the pages arrive, one sink per output form: each keeps only
// what it prints (a table's cells as far as they are shown, JSON elements in a temporary
// file), so memory does not follow the service's much larger replies.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/cursor_fields.h"
#include "commands/session.h"
#include "core/error.h"

namespace quillet::commands {

class QuerySink {
 public:
  virtual ~QuerySink() = default;
  // Each element of `results` not seen in a pass before, in order.
  virtual Result<void> Element(boost::json::value& element) = 0;
  // Each reply, after its elements.
  virtual void Reply(boost::json::object& reply) { (void)reply; }
  // After the last page: `count` elements came; `last` holds the last reply's cursor fields.
  virtual Result<void> Finish(std::size_t count, const client::CursorFields& last) = 0;
};

struct QuerySinkChoice {
  bool all = false;      // --all
  bool limited = false;  // a --limit above one page, without --all
  std::vector<std::string> columns;
  std::optional<std::size_t> title_column;  // the table's, which gives way last
};

// The sink for the session's output form (NDJSON, JSON, --jq, or the table).
std::unique_ptr<QuerySink> ChooseQuerySink(Session& s, QuerySinkChoice choice);

}  // namespace quillet::commands
