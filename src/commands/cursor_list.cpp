/*
 * Runs paged list requests and delivers their results in the form the session asks for. NDJSON
 * goes out element by element as pages arrive, JSON is printed once at the end, and plain output
 * is returned to the caller as an array. An empty optional therefore means that printing is done.
 * The overload with a limit picks a page size and hands over to the simpler one unless the limit
 * needs several pages.
 */
#include "commands/cursor_list.h"

#include <algorithm>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <utility>

#include "render/json.h"
#include "util/text.h"

namespace quillet::commands {

// A reply without a results array prints nothing and still counts as success. The first element
// that fails to print ends the loop with its error.
Result<void> PrintResultLines(const Session& session, boost::json::object& reply) {
  auto* results = reply.if_contains("results");
  if (results == nullptr || !results->is_array()) return {};
  for (const auto& element : results->as_array())
    if (auto printed = session.PrintLine(element); !printed) return printed;
  return {};
}

// Nothing is collected, so lines printed for earlier pages remain in the output if a later page
// fails.
Result<void> StreamList(const Session& session, std::string cursor, bool all,
                        const client::PageFetcher& fetch) {
  return client::RunCursorLoop(std::move(cursor), all, fetch, [&](boost::json::object& reply) {
    return PrintResultLines(session, reply);
  });
}

Result<std::optional<boost::json::array>> CollectList(const Session& session, std::string cursor,
                                                      bool all, const client::PageFetcher& fetch) {
  const bool json = session.JsonMode();
  // Tested before any collecting starts, because this mode prints from within the loop.
  if (session.NdjsonMode()) {
    if (auto streamed = StreamList(session, std::move(cursor), all, fetch); !streamed)
      return std::unexpected(streamed.error());
    return std::nullopt;
  }
  boost::json::array collected;
  boost::json::object first_reply;
  bool have_first = false;

  client::CursorFields last;
  auto sink = [&](boost::json::object& reply) -> Result<void> {
    // Has to be read before the reply is moved from below, or the cursor fields would be gone.
    last = client::CursorFieldsOf(reply);
    // A single page in JSON mode is kept whole, so members beside results, such as the cursor,
    // reach the output.
    if (json && !all) {
      first_reply = std::move(reply);
      have_first = true;
      return {};
    }
    if (auto* results = reply.if_contains("results"); results && results->is_array()) {
      for (auto& element : results->as_array()) collected.push_back(std::move(element));
    }
    return {};
  };
  if (auto done = client::RunCursorLoop(std::move(cursor), all, fetch, sink); !done) {
    return std::unexpected(done.error());
  }

  if (!json) {
    // The hint applies to a single page only; with --all there is no next page to point to.
    if (!all) MoreExistHint(session.ctx(), collected.size(), last);
    return collected;
  }
  if (!all) {
    boost::json::value whole = have_first ? boost::json::value(std::move(first_reply))
                                          : boost::json::value(boost::json::object());
    if (auto printed = session.PrintJSON(whole); !printed) {
      return std::unexpected(printed.error());
    }
    return std::nullopt;
  }
  // An empty list is an empty array, so that `.results[]` works on it too.
  boost::json::object out;
  // Replies of several pages are merged into one object that holds just results; the members of
  // the separate pages are not kept.
  out["results"] = std::move(collected);
  if (auto printed = session.PrintJSON(out); !printed) {
    return std::unexpected(printed.error());
  }
  return std::nullopt;
}

Result<std::optional<boost::json::array>> CollectList(const Session& session, std::string cursor,
                                                      bool all, std::int64_t limit,
                                                      const client::SizedPageFetcher& fetch) {
  // A limit under kMaxPageSize becomes the page size itself, so a limit of 5 asks for 5 results; a
  // larger one is capped.
  const std::int64_t page_size = std::min(limit, client::kMaxPageSize);
  // With all set, the limit no longer bounds the total and merely affects the page size.
  if (all || limit <= client::kMaxPageSize) {
    return CollectList(session, std::move(cursor), all,
                       [&](const std::string& at) { return fetch(at, page_size); });
  }
  if (session.NdjsonMode()) {
    auto streamed = client::RunLimitedLoop(
        std::move(cursor), limit, fetch,
        [&](boost::json::object& reply) { return PrintResultLines(session, reply); });
    if (!streamed) return std::unexpected(streamed.error());
    return std::nullopt;
  }
  boost::json::array collected;
  boost::json::object last_reply;
  auto sink = [&](boost::json::object& reply) -> Result<void> {
    if (auto* results = reply.if_contains("results"); results && results->is_array()) {
      for (auto& element : results->as_array()) collected.push_back(std::move(element));
    }
    // Overwritten on each page, so the last one remains. Its elements have been moved out by then,
    // and results is replaced with the full collection before printing.
    last_reply = std::move(reply);
    return {};
  };
  if (auto done = client::RunLimitedLoop(std::move(cursor), limit, fetch, sink); !done) {
    return std::unexpected(done.error());
  }
  if (!session.JsonMode()) return collected;
  // Where the next run goes on is the last page's cursor.
  last_reply["results"] = std::move(collected);
  if (auto printed = session.PrintJSON(last_reply); !printed) {
    return std::unexpected(printed.error());
  }
  return std::nullopt;
}

void MoreExistHint(const Context& ctx, std::size_t shown, const client::CursorFields& last) {
  // Written to stderr, and only when that is a terminal, so scripts don't get the hint. It also
  // needs a cursor to suggest.
  if (!ctx.stderr_is_terminal || !last.has_more || last.next_cursor.empty()) return;
  ctx.Err() << "Showing " << shown << " results; more exist: use --all or --cursor "
            << last.next_cursor << "\n";
}

// Keeps at most the first 10 bytes, cut so that no character is split: "2024-05-01T10:00:00Z"
// becomes "2024-05-01".
std::string DatePart(std::string_view timestamp) {
  return std::string(timestamp.substr(0, util::CutAtCharBoundary(timestamp, 10)));
}

}  // namespace quillet::commands
