/*
 * Runs `page list` against a fake service and compares both the requests sent and the text
 * printed. Without a parent the pages come from POST /v1/search with a page filter; with one they
 * come from GETs of the parent's children, filtered after they are read. Replies registered for
 * the same path are used in the order given, so a test with several pages of results must queue
 * them in cursor order.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>
#include <vector>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/list_output.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

using boost::json::array;
using boost::json::object;
using boost::json::parse;
using boost::json::value;

// The pages of search_results.json, as a page-filtered search returns them.
value Page(int i) {
  // Positions in the fixture's results: Page(1) is results[2]. `i` must be 0 to 2, as nothing
  // checks it.
  static const int kPages[] = {0, 2, 3};
  return FixtureJson("search_results.json").at("results").at(kPages[i]);
}

// Also checks where each request went, so a test that calls this fails if a listing used another
// endpoint.
std::vector<value> Bodies(const FakeNotion& fake) {
  std::vector<value> bodies;
  for (const auto& r : fake.Requests()) {
    EXPECT_EQ(r.method + " " + r.target, "POST /v1/search");
    bodies.push_back(r.Json());
  }
  return bodies;
}

// The request when no --limit is given: page_size is 10. Bodies are compared as parsed JSON, so
// the order of keys does not matter.
const char* kPageFilter = R"({"filter":{"property":"object","value":"page"},"page_size":10})";

// Widths are 25, 36 and 11, with two spaces after each column. The first title shows 23 characters
// but is 25 bytes long in UTF-8, as its dash takes three; its row has four spaces after it, 23 + 4
// = 27, like the others. The last width is that of the heading, one more than a date.
const std::string kPagesTable =
    "TITLE                      ID                                    LAST EDITED  \n" +
    Rule({25, 36, 11}) +
    "Meeting notes — 5 March    69b25f73-64ef-495d-91e5-b341f88a3232  2024-03-05   \n"
    "Team handbook              1178006e-41a0-4ffe-85f2-bdd74354a187  2024-03-04   \n"
    "Onboarding checklist       fb7d7e05-7e4a-4931-9a70-f286bc1f768a  2024-01-15   \n";

TEST(PageList, TableOfPages) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", SearchPage({Page(0), Page(1), Page(2)}, false, nullptr));
  auto r = RunCli(fake, {"page", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPagesTable);
  EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(kPageFilter)}));
}

TEST(PageList, LimitAndCursorShapeTheRequest) {
  struct Case {
    std::vector<std::string> args;
    const char* body;
  };
  const Case cases[] = {
      {{"page", "list", "--limit", "20"},
       R"({"filter":{"property":"object","value":"page"},"page_size":20})"},
      {{"page", "list", "--cursor", "c2"},
       R"({"filter":{"property":"object","value":"page"},"page_size":10,"start_cursor":"c2"})"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    // The reply offers a further cursor, yet one body is expected: without --all the command does
    // not follow it.
    fake.OnJson("POST", "/v1/search", SearchPage({Page(0)}, true, "c9"));
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(c.body)})) << c.body;
  }
}

// With --all, --limit sets the size of each request and does not cap the total: limit 1 still
// prints three rows, in the same table as a single search. Each request repeats the filter, and
// from the second on carries the cursor of the reply before it.
TEST(PageList, AllOverThreePages) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", SearchPage({Page(0)}, true, "c2"));
  fake.OnJson("POST", "/v1/search", SearchPage({Page(1)}, true, "c3"));
  fake.OnJson("POST", "/v1/search", SearchPage({Page(2)}, false, nullptr));
  auto r = RunCli(fake, {"page", "list", "--all", "--limit", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPagesTable);
  const char* filter = R"("filter":{"property":"object","value":"page"},"page_size":1)";
  EXPECT_EQ(Bodies(fake),
            (std::vector<value>{parse(std::string("{") + filter + "}"),
                                parse(std::string("{") + filter + R"(,"start_cursor":"c2"})"),
                                parse(std::string("{") + filter + R"(,"start_cursor":"c3"})")}));
}

TEST(PageList, JsonModes) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", SearchPage({Page(0)}, true, "c2"));  // and no second page
  auto first = RunCli(fake, {"page", "list", "-f", "json"});
  // The service's list is printed whole, has_more and next_cursor included, so a caller can go on
  // from "c2".
  EXPECT_EQ(first.out, *render::Indented(SearchPage({Page(0)}, true, "c2")) + "\n");
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST(PageList, NoPages) {
  FakeNotion fake;
  // Repeatedly, because both runs below search through the same fake.
  fake.OnJson("POST", "/v1/search", SearchPage({}, false, nullptr)).Repeatedly();
  EXPECT_EQ(RunCli(fake, {"page", "list"}).out, "No results.\n");
  // With --all the JSON holds just the joined results, without the paging fields.
  EXPECT_EQ(RunCli(fake, {"page", "list", "--all", "-f", "json"}).out, "{\n  \"results\": []\n}\n");
}

// Unlike the errors of `page link`, this one has no prefix naming the action; the hint follows on
// its own line, and stdout stays empty.
TEST(PageList, ServiceErrorPassesThroughUnchanged) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", FixtureJson("errors.json").at("restricted_resource"), 403);
  auto r = RunCli(fake, {"page", "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("Error: restricted_resource: ")) << r.err;
  EXPECT_TRUE(
      r.err.ends_with("\n  → Your integration doesn't have access. Share the "
                      "page/database with your integration in Notion\n"))
      << r.err;
}

// With a parent, its child pages and databases are listed from its children (other blocks
// left out, every page of children read until the limit is met), never the whole workspace.
TEST(PageList, ParentListsItsChildPages) {
  FakeNotion fake;
  const std::string parent = "1429989f-e8ac-4eff-bc8f-57f56486db54";
  // A block keeps its content under a key named after its type, so `type` is used both as a value
  // and as a key.
  auto child = [](const char* type, const char* id, const char* title) {
    return value{{"object", "block"},
                 {"id", id},
                 {"type", type},
                 {"last_edited_time", "2026-01-02T03:04:00.000Z"},
                 {type, object{{"title", title}}}};
  };
  value paragraph{{"object", "block"},
                  {"id", "p1"},
                  {"type", "paragraph"},
                  {"paragraph", object{{"rich_text", array{}}}}};
  // The first reply yields one row, Roadmap, which is below the limit of 10, so the command reads
  // on with cursor n2 and finds Tasks.
  fake.OnJson("GET", "/v1/blocks/" + parent + "/children",
              value{{"object", "list"},
                    {"results", array{paragraph, child("child_page", "c1", "Roadmap")}},
                    {"has_more", true},
                    {"next_cursor", "n2"}});
  fake.OnJson("GET", "/v1/blocks/" + parent + "/children",
              value{{"object", "list"},
                    {"results", array{child("child_database", "d1", "Tasks"), paragraph}},
                    {"has_more", false},
                    {"next_cursor", nullptr}});
  auto r = RunCli(
      fake, {"page", "list", "https://www.notion.so/Team-2026-1429989fe8ac4effbc8f57f56486db54"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Roadmap"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tasks (database)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("p1"), std::string::npos) << r.out;
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The children are asked for 100 at a time, not 10, since the limit counts the rows kept and not
  // the blocks read.
  EXPECT_EQ(requests[0].query, "page_size=100");
  EXPECT_EQ(requests[1].query, "page_size=100&start_cursor=n2");

  // A bad parent is refused before a request is made: the count stays at the 2 from the run above.
  auto bad = RunCli(fake, {"page", "list", "not-an-id"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.starts_with("Error: not a Notion ID or link: \"not-an-id\"")) << bad.err;
  EXPECT_EQ(fake.Requests().size(), 2u);
}

}  // namespace
}  // namespace quillet::testing
