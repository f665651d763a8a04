/*
 * Checks `page list`, which is a POST to /v1/search filtered to pages, with its table, JSON and
 * error output. Page picks sample results, SearchPage wraps them with paging fields as a reply,
 * and Bodies turns the recorded requests into JSON for comparison. Where several replies are
 * registered for the same endpoint, their order is the order in which the pages are served.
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
  // Maps 0, 1, 2 to positions 0, 2, 3 of the fixture, so Page(1) is results[2]. The index is not
  // checked and must stay within 0 to 2.
  static const int kPages[] = {0, 2, 3};
  return FixtureJson("search_results.json").at("results").at(kPages[i]);
}

// Also checks method and target of each request on the way. Comparing the returned vector
// therefore covers the number and order of requests as well as their content.
std::vector<value> Bodies(const FakeNotion& fake) {
  std::vector<value> bodies;
  for (const auto& r : fake.Requests()) {
    EXPECT_EQ(r.method + " " + r.target, "POST /v1/search");
    bodies.push_back(r.Json());
  }
  return bodies;
}

// The body sent when no flags are given, with a page size of 10. It is parsed before comparing, so
// member order and spacing don't matter.
const char* kPageFilter = R"({"filter":{"property":"object","value":"page"},"page_size":10})";

// The widths are those of the columns without the two-space gaps. The 25 equals the UTF-8 length
// of the longest title, 22 one-byte characters plus 3 bytes for the dash, though it shows as 23
// characters. Trailing spaces are part of the expected output.
const std::string kPagesTable =
    "TITLE                      ID                                    LAST EDITED  \n" +
    Rule({25, 36, 11}) +
    "Meeting notes — 5 March    69b25f73-64ef-495d-91e5-b341f88a3232  2024-03-05   \n"
    "Team handbook              1178006e-41a0-4ffe-85f2-bdd74354a187  2024-03-04   \n"
    "Onboarding checklist       fb7d7e05-7e4a-4931-9a70-f286bc1f768a  2024-01-15   \n";

// A parent argument is accepted but lists the same pages.
TEST(PageList, TableOfPagesWithOrWithoutParent) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"page", "list"},
        std::vector<std::string>{"page", "list", "54420374-595b-4363-9818-b5b58448aeeb"}}) {
    FakeNotion fake;
    fake.OnJson("POST", "/v1/search", SearchPage({Page(0), Page(1), Page(2)}, false, nullptr));
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kPagesTable);
    EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(kPageFilter)}));
  }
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
    // The reply offers a further cursor, yet one body is expected below: without --all the listing
    // ends after one request.
    fake.OnJson("POST", "/v1/search", SearchPage({Page(0)}, true, "c9"));
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(c.body)})) << c.body;
  }
}

TEST(PageList, AllOverThreePages) {
  FakeNotion fake;
  // Each reply names the cursor that the next request must carry: none, then c2, then c3. The last
  // one has no cursor and ends the loop.
  fake.OnJson("POST", "/v1/search", SearchPage({Page(0)}, true, "c2"));
  fake.OnJson("POST", "/v1/search", SearchPage({Page(1)}, true, "c3"));
  fake.OnJson("POST", "/v1/search", SearchPage({Page(2)}, false, nullptr));
  // With --all the limit sets only the size of each request. A limit of 1 still prints three rows,
  // under a single header.
  auto r = RunCli(fake, {"page", "list", "--all", "--limit", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPagesTable);
  // Holds the members without the outer braces, so that a cursor can be appended before the object
  // is closed.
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
  // A single page prints as the whole reply, including the cursor needed to continue.
  EXPECT_EQ(first.out, *render::Indented(SearchPage({Page(0)}, true, "c2")) + "\n");
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST(PageList, NoPages) {
  FakeNotion fake;
  // Two runs share this fake, so the reply has to serve more than once.
  fake.OnJson("POST", "/v1/search", SearchPage({}, false, nullptr)).Repeatedly();
  EXPECT_EQ(RunCli(fake, {"page", "list"}).out, "No results.\n");
  // With --all the paging members are gone and only `results` remains; an empty list prints as
  // null, not as [].
  EXPECT_EQ(RunCli(fake, {"page", "list", "--all", "-f", "json"}).out,
            "{\n  \"results\": null\n}\n");
}

TEST(PageList, ServiceErrorPassesThroughUnchanged) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", FixtureJson("errors.json").at("restricted_resource"), 403);
  auto r = RunCli(fake, {"page", "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The service's code follows "Error: " directly, with no "list pages" or similar step in
  // between. The hint is checked at the very end, on its own line.
  EXPECT_TRUE(r.err.starts_with("Error: restricted_resource: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n  → Your integration doesn't have access. Share the "
                              "page/database with your integration in Notion\n"))
      << r.err;
}

}  // namespace
}  // namespace quillet::testing
