/*
 * Runs the two paging loops against in-memory services that record each request. A loop asks its
 * fetcher for a page, hands the reply to a sink and takes the next cursor from that reply;
 * RunLimitedLoop also chooses a page size from what is left of its limit. The tests compare the
 * requests as well as the results, because a needless extra request would not show in the results
 * alone.
 */
#include "client/paginate.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <map>
#include <string>
#include <vector>

namespace quillet::client {
namespace {

using boost::json::object;

// A paged service: cursor → reply text. Records every cursor asked for.
struct PagedService {
  std::map<std::string, std::string> pages;
  std::vector<std::string> asked;
  // The default matches no cursor used here, so fetching fails only where a test sets this.
  std::string fail_at = "<none>";

  // The fetcher holds a pointer to this service, which must outlive it and stay in place.
  PageFetcher Fetcher() {
    return [this](const std::string& cursor) -> Result<object> {
      // Recorded before the failure check, so a request that fails is counted too.
      asked.push_back(cursor);
      if (cursor == fail_at) return Fail("validation_error: bad cursor");
      // at() throws for a cursor that has no page, so a loop that asks for an unexpected one fails
      // the test instead of reading an empty reply.
      return boost::json::parse(pages.at(cursor)).as_object();
    };
  }
};

// Returns the ids gathered up to the point where the loop ended, even after an error. Pass outcome
// to see that error; without it the error is dropped.
std::vector<std::string> CollectIds(PagedService& service, std::string start, bool all,
                                    Result<void>* outcome = nullptr) {
  std::vector<std::string> ids;
  auto sink = [&](object& reply) -> Result<void> {
    for (const auto& r : reply["results"].as_array()) ids.emplace_back(r.as_string());
    return {};
  };
  auto done = RunCursorLoop(std::move(start), all, service.Fetcher(), sink);
  if (outcome != nullptr) *outcome = done;
  return ids;
}

// Three linked pages: the first leads to c2, c2 to c3, and c3 ends the list.
PagedService ThreePages() {
  PagedService s;
  s.pages[""] = R"({"results":["a","b"],"has_more":true,"next_cursor":"c2"})";
  s.pages["c2"] = R"({"results":["c"],"has_more":true,"next_cursor":"c3"})";
  s.pages["c3"] = R"({"results":["d"],"has_more":false,"next_cursor":null})";
  return s;
}

TEST(RunCursorLoop, WithoutAllFetchesOnePageEvenWhenMoreExist) {
  auto s = ThreePages();
  EXPECT_EQ(CollectIds(s, "", false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.asked, (std::vector<std::string>{""}));

  auto t = ThreePages();
  EXPECT_EQ(CollectIds(t, "c2", false), (std::vector<std::string>{"c"}));
  EXPECT_EQ(t.asked, (std::vector<std::string>{"c2"}));
}

TEST(RunCursorLoop, WithAllFollowsNextCursorFromTheStartCursor) {
  auto s = ThreePages();
  EXPECT_EQ(CollectIds(s, "", true), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(s.asked, (std::vector<std::string>{"", "c2", "c3"}));

  // Starting at c2 leaves out a and b: the loop does not go back to the first page.
  auto t = ThreePages();
  EXPECT_EQ(CollectIds(t, "c2", true), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(t.asked, (std::vector<std::string>{"c2", "c3"}));
}

// Asking again without a cursor would restart at page one, and a cursor handed out twice
// would go round forever: either is an error, never a quiet partial list.
TEST(RunCursorLoop, MissingOrRepeatedCursorFails) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> pages;
    std::string start;
    std::size_t asked;
  };
  // Left open on purpose: each case adds its own cursor field and the closing brace.
  const std::string more = R"({"results":["a"],"has_more":true,)";
  // In the two-cursor cycle the third reply names A, which was already sent, so it fails after
  // three requests. Comparing with the previous cursor alone, B, would miss that. The start cursor
  // counts as sent, so S fails after two.
  const std::vector<Case> cases = {
      {"null cursor", {{"", more + R"("next_cursor":null})"}}, "", 1},
      {"number cursor", {{"", more + R"("next_cursor":7})"}}, "", 1},
      {"no cursor", {{"", more + R"("x":1})"}}, "", 1},
      {"empty cursor", {{"", more + R"("next_cursor":""})"}}, "", 1},
      {"the cursor sent", {{"A", more + R"("next_cursor":"A"})"}}, "A", 1},
      {"two-cursor cycle",
       {{"", more + R"("next_cursor":"A"})"},
        {"A", more + R"("next_cursor":"B"})"},
        {"B", more + R"("next_cursor":"A"})"}},
       "",
       3},
      {"back to the start cursor",
       {{"S", more + R"("next_cursor":"A"})"}, {"A", more + R"("next_cursor":"S"})"}},
       "S",
       2},
  };
  for (const auto& c : cases) {
    PagedService s;
    s.pages = c.pages;
    Result<void> outcome;
    CollectIds(s, c.start, true, &outcome);
    ASSERT_FALSE(outcome.has_value()) << c.name;
    EXPECT_EQ(outcome.error().message(), "the service repeated a cursor") << c.name;
    EXPECT_EQ(s.asked.size(), c.asked) << c.name;
  }
}

// The string "true" ends the loop like false does, although a next cursor is present.
TEST(RunCursorLoop, HasMoreMustBeTheBooleanTrue) {
  PagedService s;
  s.pages[""] = R"({"results":["a"],"has_more":"true","next_cursor":"c2"})";
  EXPECT_EQ(CollectIds(s, "", true), (std::vector<std::string>{"a"}));
  EXPECT_EQ(s.asked.size(), 1u);
}

// Ids from the first page stay delivered; the error does not take them back.
TEST(RunCursorLoop, ErrorOnALaterPageEndsTheLoopWithThatError) {
  auto s = ThreePages();
  s.fail_at = "c2";
  Result<void> outcome;
  EXPECT_EQ(CollectIds(s, "", true, &outcome), (std::vector<std::string>{"a", "b"}));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message(), "validation_error: bad cursor");
  EXPECT_EQ(s.asked, (std::vector<std::string>{"", "c2"}));
}

// The first page promises more, so the single request shows that the sink's error ended the loop.
TEST(RunCursorLoop, SinkErrorStopsBeforeTheNextRequest) {
  auto s = ThreePages();
  auto sink = [](object&) -> Result<void> { return Fail("write failed"); };
  auto done = RunCursorLoop("", true, s.Fetcher(), sink);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "write failed");
  EXPECT_EQ(s.asked.size(), 1u);
}

}  // namespace
}  // namespace quillet::client

namespace quillet::client {
namespace {

// A list of `total` elements served in pages of the size asked for; records each request.
struct SizedService {
  int total;
  std::vector<std::pair<std::string, std::int64_t>> asked;

  // The cursor is the index of the first element to serve, as decimal text. With 1000 elements,
  // cursor "200" and size 50 give elements 200 to 249 and the next cursor "250".
  SizedPageFetcher Fetcher() {
    return [this](const std::string& cursor, std::int64_t size) -> Result<object> {
      asked.emplace_back(cursor, size);
      int from = cursor.empty() ? 0 : std::stoi(cursor);
      int to = std::min<int>(total, from + static_cast<int>(size));
      boost::json::array results;
      for (int i = from; i < to; ++i) results.emplace_back(i);
      object reply{{"results", results}, {"has_more", to < total}};
      reply["next_cursor"] = to < total ? boost::json::value(std::to_string(to)) : nullptr;
      return reply;
    };
  }
};

// Pages hold at most 100, and the last asks only for what the limit still allows: 250 becomes 100,
// 100 and 50. With 120 elements and a limit of 500, the second page brings 20 and has_more ends
// the loop. An empty list still costs one request.
TEST(RunLimitedLoop, FetchesPagesUntilTheLimitAndStops) {
  struct Case {
    int total;
    std::int64_t limit;
    std::vector<std::pair<std::string, std::int64_t>> asked;
    std::size_t got;
  } cases[] = {
      {1000, 250, {{"", 100}, {"100", 100}, {"200", 50}}, 250},
      {1000, 100, {{"", 100}}, 100},
      {1000, 7, {{"", 7}}, 7},
      {120, 500, {{"", 100}, {"100", 100}}, 120},  // the list ends first
      {0, 300, {{"", 100}}, 0},
  };
  for (const auto& c : cases) {
    SizedService service{c.total, {}};
    std::size_t got = 0;
    auto sink = [&](object& reply) -> Result<void> {
      got += reply["results"].as_array().size();
      return {};
    };
    ASSERT_TRUE(RunLimitedLoop("", c.limit, service.Fetcher(), sink));
    EXPECT_EQ(service.asked, c.asked) << c.total << " " << c.limit;
    EXPECT_EQ(got, c.got) << c.total << " " << c.limit;
  }
}

}  // namespace
}  // namespace quillet::client
