/*
 * Runs `page delete` and `page restore` through RunCli against a FakeNotion and checks both ends:
 * the request sent and the text printed. Each test first queues the replies the command will ask
 * for, then runs it, then looks at the exit status, the output and, where it matters, the recorded
 * requests. Replies come from shared fixtures, so JSON mode can be compared with the very document
 * that was served.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// The dashed form of the ID. The first test passes a page URL ending in the same 32 digits without
// dashes, so its path check also shows that the command puts the dashes in.
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";

// delete and restore are twins: the same PATCH with the opposite value.
TEST(PageDeleteTest, DeleteAndRestoreSendTheSamePatch) {
  struct Case {
    const char* verb;
    bool archived;
    const char* line;
  };
  for (const Case& c :
       {Case{"delete", true, "✓ Page archived\n"}, Case{"restore", false, "✓ Page restored\n"}}) {
    FakeNotion fake;
    fake.OnFixture("PATCH", std::string("/v1/pages/") + kPage, "page.json");
    auto r = RunCli(fake,
                    {"page", c.verb,
                     "https://www.notion.so/Launch-pricing-page-953f8bdd3f6040008de565ba24a56ee9"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.line);
    auto requests = fake.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(requests[0].path, std::string("/v1/pages/") + kPage);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(requests[0].Json(), (json::value{{"archived", c.archived}}));
  }
}

TEST(PageDeleteTest, JsonModePrintsTheReply) {
  FakeNotion fake;
  fake.OnFixture("PATCH", std::string("/v1/pages/") + kPage, "page.json");
  auto r = RunCli(fake, {"page", "delete", kPage, "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), FixtureJson("page.json"));
}

TEST(PageDeleteTest, ServiceErrorIsWrapped) {
  FakeNotion fake;
  fake.OnJson("PATCH", std::string("/v1/pages/") + kPage,
              FixtureJson("errors.json").at("object_not_found"), 404);
  fake.OnJson("GET", std::string("/v1/databases/") + kPage,
              FixtureJson("errors.json").at("object_not_found"), 404);  // nor a database
  auto r = RunCli(fake, {"page", "delete", kPage});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("Error: delete page: object_not_found: ")) << r.err;
}

}  // namespace
}  // namespace quillet::testing
