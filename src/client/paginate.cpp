#include "client/paginate.h"

#include <algorithm>
#include <unordered_set>

namespace quillet::client {

Result<void> RunCursorSteps(std::string cursor, bool all, const PageStep& step) {
  // Every cursor of the run: a service that hands one out again (A → B → A) would have the
  // loop fetch the same pages forever.
  std::unordered_set<std::string> seen;
  if (!cursor.empty()) seen.insert(cursor);
  for (;;) {
    auto fields = step(cursor);
    if (!fields) return std::unexpected(fields.error());
    if (!all || !fields->has_more) return {};
    // More pages but no way to ask for them: stopping here would pass for the whole list.
    if (fields->next_cursor.empty() || !seen.insert(fields->next_cursor).second)
      return Fail("the service repeated a cursor");
    cursor = std::move(fields->next_cursor);
  }
}

Result<void> RunCursorLoop(std::string cursor, bool all, const PageFetcher& fetch,
                           const PageSink& sink) {
  return RunCursorSteps(std::move(cursor), all, [&](const std::string& at) -> Result<CursorFields> {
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
