/*
 * Runs `page link` against a fake service and checks the body of the PATCH it sends. The command
 * reads the page, takes the entries the relation property holds now, adds the target at the end
 * and sends the whole list back, so the tests that write register a GET and a PATCH on one path
 * and look at request 1. Missing flags stop it before the page is read.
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

// The nested pairs become objects in Boost.JSON, giving {"properties":{prop:{"relation":[...]}}};
// the order of `entries` counts when bodies are compared.
json::value RelationBody(const std::string& prop, json::array entries) {
  return {{"properties", {{prop, {{"relation", std::move(entries)}}}}}};
}

// The target is given as a link; the ID at its end, after the title, must go out in dashed form,
// behind the two entries the page already holds.
TEST(PageLinkTest, AppendsTheTargetToTheCurrentEntries) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  fake.OnFixture("PATCH", kPagePath, "page.json");
  auto r =
      RunCli(fake, {"page", "link", kPage, "--prop", "Tasks", "--to",
                    "https://www.notion.so/Pricing-research-54420374595b43639818b5b58448aeeb"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Relation added\n");
  auto requests = fake.Requests();
  // ASSERT, since requests[1] would be out of range if the PATCH was not sent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "PATCH");
  EXPECT_EQ(requests[1].Json(),
            RelationBody("Tasks", {json::object{{"id", kTask1}}, json::object{{"id", kTask2}},
                                   json::object{{"id", "54420374-595b-4363-9818-b5b58448aeeb"}}}));
}

// The "extra" key survives, the string "junk" is dropped because it is not an object, and a target
// equal to the first entry still goes last. The ID typed without dashes is also sent without them.
TEST(PageLinkTest, EntriesGoBackWholeAndADuplicateIsAppendedAgain) {
  FakeNotion fake;
  json::value page = {{"object", "page"},
                      {"id", kPage},
                      {"properties",
                       {{"Tasks",
                         {{"type", "relation"},
                          {"relation",
                           {json::object{{"id", "0cc175b9c0f1b6a831c399e269772661"}, {"extra", 1}},
                            "junk", json::object{{"id", "92eb5ffee6ae2fec3ad71c777531578f"}}}}}}}}};
  fake.OnJson("GET", kPagePath, page);
  fake.OnFixture("PATCH", kPagePath, "page.json");
  auto r = RunCli(fake, {"page", "link", kPage, "--prop", "Tasks", "--to",
                         "0cc175b9c0f1b6a831c399e269772661", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // What is printed is the reply to the PATCH: the page read by the GET has other contents.
  EXPECT_EQ(json::parse(r.out), FixtureJson("page.json"));
  EXPECT_EQ(
      fake.Requests()[1].Json(),
      RelationBody("Tasks", {json::object{{"id", "0cc175b9c0f1b6a831c399e269772661"}, {"extra", 1}},
                             json::object{{"id", "92eb5ffee6ae2fec3ad71c777531578f"}},
                             json::object{{"id", "0cc175b9c0f1b6a831c399e269772661"}}}));
}

TEST(PageLinkTest, RequiredFlagsAndUnknownProperty) {
  struct Case {
    std::vector<std::string> flags;
    const char* err;
    std::size_t requests;
  };
  // With both flags missing, --prop is reported first. The last row shows that names match by
  // case: "tasks" is not "Tasks", which is known only after one read.
  const Case cases[] = {
      {{}, "Error: --prop is required\n", 0},
      {{"--to", kTask1}, "Error: --prop is required\n", 0},
      {{"--prop", "Tasks"}, "Error: --to is required\n", 0},
      {{"--prop", "tasks", "--to", kTask1}, "Error: property \"tasks\" not found\n", 1},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    if (c.requests > 0) fake.OnFixture("GET", kPagePath, "page.json");
    std::vector<std::string> args = {"page", "link", kPage};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fake.Requests().size(), c.requests) << c.err;
  }
}

// The refused PATCH was still sent, with the target alone in the list, and its error gains the
// "link page: " prefix.
TEST(PageLinkTest, UpdateErrorIsWrapped) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  fake.OnJson("PATCH", kPagePath, FixtureJson("errors.json").at("conflict_error"), 409);
  auto r = RunCli(fake, {"page", "link", kPage, "--prop", "Related docs", "--to", kTask1});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: link page: conflict_error: ")) << r.err;
  EXPECT_EQ(fake.Requests()[1].Json(),
            RelationBody("Related docs", {json::object{{"id", kTask1}}}));
}

}  // namespace
}  // namespace quillet::testing
