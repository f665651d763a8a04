/*
 * Checks that page unlink removes one page from a relation property. The command GETs the page,
 * drops the matching entry from the relation's list and PATCHes back what remains. When nothing
 * matches it sends no PATCH. Missing flags are refused before any request, and an unknown property
 * after the read.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
const std::string kPagePath = std::string("/v1/pages/") + kPage;
constexpr const char* kTask1 = "9cf79803-904f-4b52-8b4d-a102b6a71798";
constexpr const char* kTask2 = "1dd4db8a-144d-4a20-a4fb-df91d87a11e6";

// Picks the relation list out of the PATCH, which is the second request after the GET. The at()
// calls throw when a request or member is missing, so a run that wrote nothing fails the test
// instead of comparing against an empty value.
json::value SentRelation(const FakeNotion& fake, const std::string& prop) {
  return fake.Requests().at(1).Json().at("properties").at(prop).at("relation");
}

TEST(PageUnlinkTest, IDsAreComparedInOneForm) {
  // from is the page to remove as typed, and left is the list the PATCH has to carry.
  struct Case {
    std::string from;
    json::array left;
  };
  // The fixture's Tasks relation links kTask1 and kTask2, so removing the first in any spelling
  // leaves just the second.
  const Case cases[] = {
      {kTask1, {json::object{{"id", kTask2}}}},
      {"https://www.notion.so/Task-9cf79803904f4b528b4da102b6a71798",
       {json::object{{"id", kTask2}}}},
      // Undashed or upper-case, it is the same page.
      {"9cf79803904f4b528b4da102b6a71798", {json::object{{"id", kTask2}}}},
      {"9CF79803-904F-4B52-8B4D-A102B6A71798", {json::object{{"id", kTask2}}}},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    fake.OnFixture("GET", kPagePath, "page.json");
    fake.OnFixture("PATCH", kPagePath, "page.json");
    auto r = RunCli(fake, {"page", "unlink", kPage, "--prop", "Tasks", "--from", c.from});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ Relation removed\n");
    ASSERT_EQ(fake.Requests().size(), 2u);
    EXPECT_EQ(SentRelation(fake, "Tasks"), c.left) << c.from;
  }
}

TEST(PageUnlinkTest, RemovingTheLastEntrySendsAnEmptyList) {
  FakeNotion fake;
  // Tasks holds a single entry, so removing it leaves nothing. Other is a relation without a list,
  // which must not disturb the run.
  json::value page = {
      {"object", "page"},
      {"properties",
       {{"Tasks", {{"type", "relation"}, {"relation", {json::object{{"id", kTask1}}}}}},
        {"Other", {{"type", "relation"}}}}}};
  fake.OnJson("GET", kPagePath, page);
  fake.OnFixture("PATCH", kPagePath, "page.json");
  auto r = RunCli(fake, {"page", "unlink", kPage, "--prop", "Tasks", "--from", kTask1});
  EXPECT_EQ(r.status, 0) << r.err;
  json::value sent = SentRelation(fake, "Tasks");
  // The list must go out as [], not as null, because the PATCH carries the relation's complete new
  // content.
  EXPECT_TRUE(sent.is_array()) << sent;
  EXPECT_TRUE(sent.as_array().empty());
}

// A page that is not linked: nothing is written, and the output says so.
TEST(PageUnlinkTest, NotLinkedChangesNothing) {
  FakeNotion fake;
  // Two runs read the page, and no PATCH is registered because neither may write.
  fake.OnFixture("GET", kPagePath, "page.json").Repeatedly();
  auto r = RunCli(fake, {"page", "unlink", kPage, "--prop", "Tasks", "--from",
                         "11111111-2222-4333-8444-555555555555"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Nothing changed: the page is not linked to that page\n");
  r = RunCli(fake, {"page", "unlink", kPage, "--prop", "Tasks", "--from",
                    "11111111-2222-4333-8444-555555555555", "-f", "json"});
  // With no PATCH reply to show, JSON mode prints the page as it was read.
  EXPECT_EQ(json::parse(r.out), FixtureJson("page.json"));
  for (const auto& request : fake.Requests()) EXPECT_EQ(request.method, "GET");
}

TEST(PageUnlinkTest, RequiredFlagsAndErrors) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  EXPECT_EQ(RunCli(fake, {"page", "unlink", kPage, "--from", kTask1}).err,
            "Error: --prop is required\n");
  EXPECT_EQ(RunCli(fake, {"page", "unlink", kPage, "--prop", "Tasks"}).err,
            "Error: --from is required\n");
  // This has to come before the next run, which does read the page in order to look for "Nope".
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_EQ(RunCli(fake, {"page", "unlink", kPage, "--prop", "Nope", "--from", kTask1}).err,
            "Error: property \"Nope\" not found\n");

  FakeNotion refusing;
  // The read succeeds, so the 403 below is met at the write.
  refusing.OnFixture("GET", kPagePath, "page.json");
  refusing.OnJson("PATCH", kPagePath, FixtureJson("errors.json").at("restricted_resource"), 403);
  auto r = RunCli(refusing, {"page", "unlink", kPage, "--prop", "Tasks", "--from", kTask1});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: unlink page: restricted_resource: ")) << r.err;
}

}  // namespace
}  // namespace quillet::testing
