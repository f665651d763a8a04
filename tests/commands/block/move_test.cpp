#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::WithId;
using testing::FakeNotion;
using testing::RunCli;

constexpr const char* kMoved = R"({"object":"block","id":"m"})";

// Block m under page pg, whose children are f, m, l; tg is a toggle, sub a child page (each an ID made of its name).
// Only REQUESTS ("METHOD path") are served: those a run is expected to make.
void Script(FakeNotion& fake, const std::vector<std::string>& requests) {
  json::object m = WithId("ba5e0000000000000000000000000002", "paragraph", "moving");
  m["parent"] = {{"type", "page_id"}, {"page_id", "235ec52392b77977539cf78b62e708d3"}};
  for (const auto& request : requests) {
    const std::string path = request.substr(request.find(' ') + 1);
    if (request == "GET /v1/blocks/ba5e0000000000000000000000000002") fake.OnJson("GET", path, m);
    if (request == "GET /v1/blocks/235ec52392b77977539cf78b62e708d3/children")
      fake.On("GET", path, 200,
              ListReply({WithId("8fa14cdd754f91cc6554c9e71929cce7", "paragraph", "first"), m, WithId("2db95e8e1a9267b7a1188556b2013b33", "paragraph", "last")}));
    if (request == "GET /v1/blocks/235ec52392b77977539cf78b62e708d3")
      fake.On("GET", path, 404,
              json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
    if (request == "GET /v1/blocks/1f0eb0985870635e62fa2f68a223b173") fake.OnJson("GET", path, WithId("1f0eb0985870635e62fa2f68a223b173", "toggle", "a toggle"));
    if (request == "GET /v1/blocks/8a68dc3e925eacf92633be230722a140")
      fake.OnJson("GET", path,
                  json::parse(R"({"object":"block","id":"8a68dc3e925eacf92633be230722a140","type":"child_page","child_page":{"title":"S"}})"));
    if (request == "PATCH /v1/blocks/ba5e0000000000000000000000000002") fake.On("PATCH", path, 200, kMoved);
  }
}

TEST(BlockMove, PositionParentAndMessage) {
  struct Case {
    std::vector<std::string> flags;
    const char* body;
    const char* out;
    std::vector<std::string> requests;
  } cases[] = {
      {{"--after", "8fa14cdd754f91cc6554c9e71929cce7"}, R"({"parent":{"page_id":"235ec52392b77977539cf78b62e708d3"},"after":"8fa14cdd754f91cc6554c9e71929cce7"})", "✓ Block moved after 8fa14cdd754f91cc6554c9e71929cce7\n",
       {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
      {{"--before", "2db95e8e1a9267b7a1188556b2013b33"}, R"({"parent":{"page_id":"235ec52392b77977539cf78b62e708d3"},"after":"ba5e0000000000000000000000000002"})", "✓ Block moved after ba5e0000000000000000000000000002\n",
       {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3/children", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
      {{"--before", "8fa14cdd754f91cc6554c9e71929cce7"}, R"({"parent":{"page_id":"235ec52392b77977539cf78b62e708d3"}})", "✓ Block moved before 8fa14cdd754f91cc6554c9e71929cce7\n",
       {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3/children", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
      {{"--before", "25ed1bcb423b0b7200f485fc5ff71c8e"}, R"({"parent":{"page_id":"235ec52392b77977539cf78b62e708d3"}})", "✓ Block moved before 25ed1bcb423b0b7200f485fc5ff71c8e\n",
       {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3/children", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
      {{"--parent", "1f0eb0985870635e62fa2f68a223b173"}, R"({"parent":{"block_id":"1f0eb0985870635e62fa2f68a223b173"}})", "✓ Block moved to 1f0eb0985870635e62fa2f68a223b173\n",
       {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/1f0eb0985870635e62fa2f68a223b173", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
      {{"--parent", "8a68dc3e925eacf92633be230722a140"}, R"({"parent":{"page_id":"8a68dc3e925eacf92633be230722a140"}})", "✓ Block moved to 8a68dc3e925eacf92633be230722a140\n",
       {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/8a68dc3e925eacf92633be230722a140", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
      {{"--parent", "1f0eb0985870635e62fa2f68a223b173", "--after", "9dd4e461268c8034f5c8564e155c67a6"}, R"({"parent":{"block_id":"1f0eb0985870635e62fa2f68a223b173"},"after":"9dd4e461268c8034f5c8564e155c67a6"})",
       "✓ Block moved after 9dd4e461268c8034f5c8564e155c67a6\n", {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/1f0eb0985870635e62fa2f68a223b173", "PATCH /v1/blocks/ba5e0000000000000000000000000002"}},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    Script(fake, c.requests);
    std::vector<std::string> args{"block", "move", "ba5e0000000000000000000000000002"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    std::vector<std::string> requests;
    for (const auto& q : fake.Requests()) requests.push_back(q.method + " " + q.path);
    EXPECT_EQ(requests, c.requests) << c.flags[0] << " " << c.flags[1];
    if (!fake.Requests().empty()) {
      EXPECT_EQ(fake.Requests().back().Json(), json::parse(c.body));
    }
  }
}

TEST(BlockMove, RefusedBeforeAnyRequestOrWithoutAParent) {
  struct Case {
    std::vector<std::string> flags;
    const char* error;
    std::size_t requests;
  } cases[] = {
      {{}, "Error: at least one of --after, --before, or --parent is required\n", 0},
      {{"--after", "0cc175b9c0f1b6a831c399e269772661", "--before", "92eb5ffee6ae2fec3ad71c777531578f"}, "Error: cannot specify both --after and --before\n", 0},
      {{"--after", "0cc175b9c0f1b6a831c399e269772661"}, "Error: could not determine parent block/page\n", 1},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    if (c.requests > 0)
      fake.OnJson("GET", "/v1/blocks/4b43b0aee35624cd95b910189b3dc231",
                  json::parse(R"({"object":"block","id":"4b43b0aee35624cd95b910189b3dc231","type":"paragraph",
                                 "parent":{"type":"database_id","database_id":"db"}})"));
    std::vector<std::string> args{"block", "move", "4b43b0aee35624cd95b910189b3dc231"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(fake.Requests().size(), c.requests);
  }
}

TEST(BlockMove, JsonModePrintsTheReply) {
  FakeNotion fake;
  Script(fake, {"GET /v1/blocks/ba5e0000000000000000000000000002", "GET /v1/blocks/235ec52392b77977539cf78b62e708d3", "PATCH /v1/blocks/ba5e0000000000000000000000000002"});
  auto r = RunCli(fake, {"block", "move", "ba5e0000000000000000000000000002", "--after", "8fa14cdd754f91cc6554c9e71929cce7", "--format", "json"});
  EXPECT_EQ(json::parse(r.out), json::parse(kMoved));
}

}  // namespace
}  // namespace quillet::commands
