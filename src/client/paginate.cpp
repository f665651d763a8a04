#include "client/paginate.h"

#include <algorithm>

namespace quillet::client {

Result<void> RunCursorSteps(std::string cursor, bool all, const PageStep& step) {
  for (;;) {
    auto fields = step(cursor);
    if (!fields) return std::unexpected(fields.error());
    // A cursor that repeats the one just sent would fetch the same page forever.
    if (!all || !fields->has_more || fields->next_cursor.empty() || fields->next_cursor == cursor)
      return {};
    cursor = std::move(fields->next_cursor);
  }
}

Result<void> RunCursorLoop(std::string cursor, bool all, const PageFetcher& fetch,
                           const PageSink& sink) {
  return RunCursorSteps(std::move(cursor), all,
                        [&](const std::string& at) -> Result<CursorFields> {
                          auto reply = fetch(at);
                          if (!reply) return std::unexpected(reply.error());
                          CursorFields fields = CursorFieldsOf(*reply);
                          if (auto done = sink(*reply); !done) return std::unexpected(done.error());
                          return fields;
                        });
}

Result<void> RunLimitedLoop(std::string cursor, std::int64_t limit, const SizedPageFetcher& fetch,
                            const PageSink& sink) {
  std::int64_t wanted = limit;
  return RunCursorSteps(std::move(cursor), true,
                        [&](const std::string& at) -> Result<CursorFields> {
                          auto reply = fetch(at, std::min(wanted, kMaxPageSize));
                          if (!reply) return std::unexpected(reply.error());
                          CursorFields fields = CursorFieldsOf(*reply);
                          if (const auto* results = reply->if_contains("results");
                              results != nullptr && results->is_array())
                            wanted -= static_cast<std::int64_t>(results->get_array().size());
                          if (auto done = sink(*reply); !done) return std::unexpected(done.error());
                          if (wanted <= 0) fields.has_more = false;  // enough: stop here
                          return fields;
                        });
}

}  // namespace quillet::client
