/*
 * Checks how page props reads a page's properties and prints them as text or JSON. Listing them,
 * or showing one as text, goes through the page itself, while one property in JSON mode comes from
 * the property endpoint. The tests tell these paths apart by registering replies for particular
 * targets and looking at the output or the recorded requests.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
const std::string kPagePath = std::string("/v1/pages/") + kPage;

// Text shows one property's value, found by name or ID; JSON the service's item.
TEST(PagePropsTest, OnePropertyAsTextOrItsItemAsJson) {
  FakeNotion pages;
  // The three runs below share this fake and each needs the page, so the reply has to last beyond
  // one request.
  pages.OnFixture("GET", kPagePath, "page.json").Repeatedly();
  EXPECT_EQ(RunCli(pages, {"page", "props", kPage, "Budget"}).out, "12500\n");
  EXPECT_EQ(RunCli(pages, {"page", "props", kPage, "Status"}).out, "In progress\n");
  auto missing = RunCli(pages, {"page", "props", kPage, "Nope"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.starts_with("Error: the page has no property \"Nope\"; it has "))
      << missing.err;

  FakeNotion fake;
  // The page itself is not registered: with JSON and a named property the command goes straight to
  // the item, and the count of one request below confirms it.
  fake.OnFixture("GET", kPagePath + "/properties/kT%5EW", "property_item.json");
  auto r = RunCli(fake, {"page", "props", kPage, "kT%5EW", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), FixtureJson("property_item.json"));
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The ID is already percent-encoded by the service and goes out as typed.
  EXPECT_EQ(requests[0].target, kPagePath + "/properties/kT%5EW");
}

TEST(PagePropsTest, PropertyIDStaysOneSegmentOfThisEndpoint) {
  // Each pair holds the ID as typed and the path segment expected. Slashes, ? and # are encoded so
  // that they cannot end the segment or start a query. A bare ".." needs its dots encoded too,
  // since it would otherwise mean the parent path. The lone % in "100%" becomes %25, whereas the
  // valid escape in kT%5EW above is left as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"../../users/me", "..%2F..%2Fusers%2Fme"},
      {"..", "%2E%2E"},
      {"a?b#c", "a%3Fb%23c"},
      {"100%", "100%25"},
  };
  for (const auto& [id, sent] : cases) {
    FakeNotion fake;
    fake.OnJson("GET", kPagePath + "/properties/" + sent, json::object());
    // The output is ignored here; the target that was requested is the whole point.
    RunCli(fake, {"page", "props", kPage, id, "-f", "json"});
    auto requests = fake.Requests();
    ASSERT_EQ(requests.size(), 1u) << id;
    EXPECT_EQ(requests[0].target, kPagePath + "/properties/" + sent);
  }
}

TEST(PagePropsTest, JsonModeShowsOnlyTheProperties) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  auto r = RunCli(fake, {"page", "props", kPage, "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), FixtureJson("page.json").at("properties"));

  FakeNotion bare;
  // A page without a properties member prints null and still succeeds.
  bare.OnJson("GET", kPagePath, {{"object", "page"}, {"id", kPage}});
  r = RunCli(bare, {"page", "props", kPage, "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
}

TEST(PagePropsTest, TextModeListsEveryPropertySortedWithItsType) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  auto r = RunCli(fake, {"page", "props", kPage});
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string title, rule, line;
  // The heading and the rule are read off first, so that the loop below sees just the property
  // lines.
  std::getline(lines, title);
  std::getline(lines, rule);
  EXPECT_EQ(title, "📄 " + std::string("Launch pricing page"));
  EXPECT_EQ(rule.find("━"), 0u);
  std::vector<std::string> keys;
  while (std::getline(lines, line)) keys.push_back(line.substr(0, line.find(':')));
  // One line per property: a dropped property, or a value that broke onto a second line, would
  // upset this count.
  EXPECT_EQ(keys.size(), FixtureJson("page.json").at("properties").as_object().size());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (const char* expected :
       {"Budget:         12500 (number)\n", "Status:         In progress (status)\n",
        "ID:              (unique_id)\n"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
}

TEST(PagePropsTest, ErrorsAreWrapped) {
  json::value errors = FixtureJson("errors.json");
  FakeNotion fake;
  fake.OnJson("GET", kPagePath, errors.at("object_not_found"), 404);
  fake.OnJson("GET", kPagePath + "/properties/title", errors.at("object_not_found"), 404);
  // The database lookup is registered for as many requests as the runs below make.
  fake.OnJson("GET", std::string("/v1/databases/") + kPage, errors.at("object_not_found"), 404)
      .Repeatedly();  // nor a database
  EXPECT_TRUE(RunCli(fake, {"page", "props", kPage})
                  .err.starts_with("Error: get page: object_not_found: "));
  // In JSON mode the error is itself JSON, so the wrapped text is looked for inside the message
  // member and not at the start of the output.
  EXPECT_NE(RunCli(fake, {"page", "props", kPage, "title", "-f", "json"})
                .err.find("\"message\":\"get property: "),
            std::string::npos);
}

}  // namespace
}  // namespace quillet::testing
