#pragma once
// The list commands' shared way of collecting one page or, with --all, every page of a
// paginated reply, including what JSON mode prints.
#include <boost/json/array.hpp>
#include <optional>
#include <string>

#include "client/paginate.h"
#include "commands/session.h"
#include "core/error.h"

namespace quillet::commands {

// Runs the cursor loop from `cursor`. In JSON mode it prints the first reply whole (without
// `all`) or {"results": every element} (an empty array when none) (with `all`) and returns nullopt.
// In NDJSON mode it streams the elements (StreamList) and returns nullopt.
// Otherwise it returns the collected elements for the command's own view. Nothing is printed
// before the last page has arrived, so an error on any page leaves only the error.
Result<std::optional<boost::json::array>> CollectList(const Session& session, std::string cursor,
                                                      bool all, const client::PageFetcher& fetch);

// NDJSON mode: the elements of `results` of each page, one line each, written as each page
// arrives (nothing of a page is kept once it is written).
Result<void> StreamList(const Session& session, std::string cursor, bool all,
                        const client::PageFetcher& fetch);
// The elements of one reply's `results`, one line each.
Result<void> PrintResultLines(const Session& session, boost::json::object& reply);
// CollectList for a --limit: each page is asked for at most the service's page size; without
// `all`, a limit above it is reached in several pages (client::RunLimitedLoop), and JSON mode
// prints the last reply with every element collected as its results.
Result<std::optional<boost::json::array>> CollectList(const Session& session, std::string cursor,
                                                      bool all, std::int64_t limit,
                                                      const client::SizedPageFetcher& fetch);

// On a terminal, under a list cut short ("has_more"): how to see the rest.
void MoreExistHint(const Context& ctx, std::size_t shown, const client::CursorFields& last);

// Timestamps in tables show their date: the first 10 bytes (never part of a character), or
// the whole shorter text.
std::string DatePart(std::string_view timestamp);

}  // namespace quillet::commands
