#include "client/paginate.h"

namespace quillet::client {

Result<void> RunCursorLoop(std::string cursor, bool all, const PageFetcher& fetch,
                           const PageSink& sink) {
  for (;;) {
    auto reply = fetch(cursor);
    if (!reply) return std::unexpected(reply.error());
    bool has_more = false;
    if (auto* v = reply->if_contains("has_more"); v && v->is_bool()) has_more = v->get_bool();
    std::string next;
    if (auto* v = reply->if_contains("next_cursor"); v && v->is_string()) next = v->get_string();
    if (auto done = sink(*reply); !done) return done;
    if (!all || !has_more || next.empty()) return {};
    cursor = std::move(next);
  }
}

}  // namespace quillet::client
