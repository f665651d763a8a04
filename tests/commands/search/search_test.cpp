/*
 * Runs the search command through RunCli against a FakeNotion with scripted replies, then compares
 * the exit status, both output streams and the requests the fake recorded. Replies are scripted
 * before the run that needs them, and several replies for one target are served in the order they
 * were added, which is how a paged list is played. Result supplies single entries of the fixture
 * for building such pages, and Bodies turns the recorded requests into JSON values to compare with
 * the expected bodies.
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

// The fixture has four results, so i runs from 0 to 3; at() throws on an index past the end, which
// fails the test.
value Result(int i) { return FixtureJson("search_results.json").at("results").at(i); }

std::vector<value> Bodies(const FakeNotion& fake) {
  std::vector<value> bodies;
  for (const auto& r : fake.Requests()) {
    // EXPECT rather than ASSERT: the fatal form returns without a value and so does not compile in
    // a function that returns a vector. A wrong target is reported and its body is still
    // collected.
    EXPECT_EQ(r.method + " " + r.target, "POST /v1/search");
    bodies.push_back(r.Json());
  }
  return bodies;
}

// TITLE is sized in bytes as well: the dash in the first title takes 3 bytes, so its 23 characters
// make the column 25 wide, and the row is then filled with 2 spaces before the separator.
TEST(Search, TableOfPagesAndDatabases) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/search", "search_results.json");
  auto r = RunCli(fake, {"search"});
  EXPECT_EQ(r.status, 0) << r.err;
  // TYPE is 16 bytes wide ("🗃️ database"); filling counts characters.
  EXPECT_EQ(
      r.out,
      "TYPE              TITLE                      ID                                    "
      "LAST EDITED  \n" +
          Rule({16, 25, 36, 11}) +
          "📄 page            Meeting notes — 5 March    69b25f73-64ef-495d-91e5-b341f88a3232  "
          "2024-03-05   \n"
          "🗃️ database       Docs                       11fc2494-14ae-42c9-af48-6b5409ec305f  "
          "2024-02-28   \n"
          "📄 page            Team handbook              1178006e-41a0-4ffe-85f2-bdd74354a187  "
          "2024-03-04   \n"
          "📄 page            Onboarding checklist       fb7d7e05-7e4a-4931-9a70-f286bc1f768a  "
          "2024-01-15   \n");
  EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(R"({"page_size":10})")}));
}

// Each case pins the whole body, so a member nobody asked for, such as an empty query, fails it
// too. Separate words are joined with one space, and the type is sent in lower case even when
// typed as "Page".
TEST(Search, RequestBodies) {
  struct Case {
    std::vector<std::string> args;
    const char* body;
  };
  const Case cases[] = {
      {{"search", "a", "b"}, R"({"query":"a b","page_size":10})"},
      {{"search", "meeting notes"}, R"({"query":"meeting notes","page_size":10})"},
      {{"search", "--type", "database"},
       R"({"filter":{"property":"object","value":"database"},"page_size":10})"},
      {{"search", "-t", "Page", "x"},
       R"({"query":"x","filter":{"property":"object","value":"page"},"page_size":10})"},
      {{"search", "--limit", "5"}, R"({"page_size":5})"},
      // Above the service's page size: pages of 100 until the limit (here the list ends).
      {{"search", "--limit", "500"}, R"({"page_size":100})"},
      {{"search", "--cursor", "c2"}, R"({"page_size":10,"start_cursor":"c2"})"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.OnFixture("POST", "/v1/search", "search_results.json");
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 0) << c.body << r.err;
    // Comparing with a one-element vector also checks that a single request was sent. Boost.JSON
    // compares objects without regard to member order, so the order written in the cases does not
    // matter.
    EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(c.body)})) << c.body;
  }
}

TEST(Search, JsonModePrintsTheWholeReply) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/search", "search_results.json");
  auto r = RunCli(fake, {"search", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The expected text comes from the same renderer, so this checks the content and not the layout;
  // NoMatch spells a layout out.
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("search_results.json")) + "\n");
}

TEST(Search, AllFetchesEveryPageAtTheLimitSize) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search", SearchPage({Result(0), Result(1)}, true, "c2"));
  fake.OnJson("POST", "/v1/search", SearchPage({Result(2)}, true, "c3"));
  fake.OnJson("POST", "/v1/search", SearchPage({Result(3)}, false, nullptr));
  // With --all the limit is the size of each page and not a total: four results are collected
  // although pages of 5 are asked for, and the cursor of each reply goes into the next request.
  auto r = RunCli(fake, {"search", "--limit", "5", "--all", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Built with results alone, so has_more or next_cursor carried over from a reply would fail the
  // comparison.
  object expected;
  expected["results"] = array{Result(0), Result(1), Result(2), Result(3)};
  EXPECT_EQ(r.out, *render::Indented(expected) + "\n");
  EXPECT_EQ(Bodies(fake), (std::vector<value>{parse(R"({"page_size":5})"),
                                              parse(R"({"page_size":5,"start_cursor":"c2"})"),
                                              parse(R"({"page_size":5,"start_cursor":"c3"})")}));
}

TEST(Search, NoMatch) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  // With JSON output an empty list is still an object with an empty array, so a script can parse
  // it; the sentence is for text output only.
  const Case cases[] = {
      {{"search", "zzz"}, "No results found.\n"},
      {{"search", "zzz", "--all", "-f", "json"}, "{\n  \"results\": []\n}\n"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.OnJson("POST", "/v1/search", SearchPage({}, false, nullptr));
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
  }
}

// Odd elements: non-objects make no row, missing members print empty or as defaults.
TEST(Search, ForgivingRows) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search",
              SearchPage({value("junk"), parse(R"({"id":"x1","last_edited_time":"2024"})")}, false,
                         nullptr));
  auto r = RunCli(fake, {"search"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The missing type leaves the icon and a space, 4 + 1 = 5 bytes, which sets the first width. The
  // short time "2024" is printed as it is.
  EXPECT_EQ(r.out, "TYPE   TITLE       ID  LAST EDITED  \n" + Rule({5, 10, 2, 11}) +
                       "📄      (untitled)  x1  2024         \n");

  fake.Clear();
  fake.OnJson("POST", "/v1/search", SearchPage({value(7)}, false, nullptr));
  // The list is not empty here, but a number makes no row, so the text differs from the "No
  // results found." that NoMatch expects for an empty list.
  EXPECT_EQ(RunCli(fake, {"search"}).out, "No results.\n");
}

TEST(Search, ServiceErrorPassesThroughWithItsHint) {
  FakeNotion fake;
  fake.On(
      "POST", "/v1/search", 400,
      R"({"object":"error","status":400,"code":"validation_error",)"
      R"("message":"body failed validation: body.filter.value should be \"page\" or \"database\"."})");
  auto r = RunCli(fake, {"search", "wiki"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The code and message come from the reply, while the hint on the second line is added by the
  // program, as the reply holds none.
  EXPECT_EQ(r.err,
            "Error: validation_error: body failed validation: body.filter.value should be "
            "\"page\" or \"database\".\n"
            "  → Check your input format. Use --debug for request details\n");
}

// A --type the service has no filter for is refused here, before any request.
TEST(Search, TypeTakesPageOrDatabase) {
  FakeNotion fake;
  auto r = RunCli(fake, {"search", "--type", "pages"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.err.starts_with("Error: invalid argument \"pages\" for \"-t, --type\" flag: must be "
                        "one of page, database\n"))
      << r.err;
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

// `quillet search -f json --debug | jq .`: standard output is the JSON alone, the trace is
// on stderr and never holds the token.
TEST(Search, DebugTraceLeavesTheJsonAlone) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/search", "search_results.json");
  CliOptions options;
  options.env["NOTION_TOKEN"] = "secret_debug_token_0123456789";
  auto r = RunCli(fake, {"search", "roadmap", "-f", "json", "--debug"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  boost::system::error_code ec;
  // The parser reports an error for extra text after the JSON value as well, so a trace line
  // before or after it on standard output would set ec.
  boost::json::parse(r.out, ec);
  EXPECT_FALSE(ec) << r.out.substr(0, 200);
  EXPECT_TRUE(r.err.starts_with("→ POST " + fake.BaseUrl() + "/v1/search\n"))
      << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("\n  Authorization: Bearer ***\n"), std::string::npos);
  // This is a comparison of text, unlike Bodies, so here the member order and the spacing count.
  EXPECT_NE(r.err.find("\n  {\"page_size\":10,\"query\":\"roadmap\"}\n"), std::string::npos);
  EXPECT_NE(r.err.find("\n← 200 OK ("), std::string::npos);
  // Only the start of the token is searched for, so a trace that showed it cut short would fail
  // too.
  EXPECT_EQ(r.err.find("secret_debug_token"), std::string::npos);
}

}  // namespace
}  // namespace quillet::testing
