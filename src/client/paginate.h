#pragma once
// The cursor loop of every list command.
#include <boost/json/object.hpp>
#include <cstdint>
#include <functional>
#include <string>

#include "client/cursor_fields.h"
#include "core/error.h"

namespace quillet::client {

using PageFetcher = std::function<Result<boost::json::object>(const std::string& cursor)>;
using PageSink = std::function<Result<void>(boost::json::object& reply)>;
// Fetches and takes in the page at `cursor`, giving back its cursor fields.
using PageStep = std::function<Result<CursorFields>(const std::string& cursor)>;

// Runs `step` on the page at `cursor` (empty: the first page); with `all`, goes on through
// `next_cursor` while `has_more` is true. A reply that says has_more but carries no cursor
// string, or any cursor the run has already used, fails with "the service repeated a
// cursor": a partial list must not pass for the whole one.
Result<void> RunCursorSteps(std::string cursor, bool all, const PageStep& step);

// RunCursorSteps for decoded replies: each is fetched, then handed to `sink`.
Result<void> RunCursorLoop(std::string cursor, bool all, const PageFetcher& fetch,
                           const PageSink& sink);

// The most elements the service returns in one page.
inline constexpr std::int64_t kMaxPageSize = 100;

using SizedPageFetcher =
    std::function<Result<boost::json::object>(const std::string& cursor, std::int64_t page_size)>;

// A --limit larger than one page: fetches pages from `cursor`, each asked for the elements
// still wanted (at most kMaxPageSize), until `limit` elements have come or the list ends,
// and hands each reply to `sink`. The last reply's cursor fields are where a later run
// would go on.
Result<void> RunLimitedLoop(std::string cursor, std::int64_t limit, const SizedPageFetcher& fetch,
                            const PageSink& sink);

}  // namespace quillet::client
