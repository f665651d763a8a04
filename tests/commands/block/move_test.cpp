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

// Block "m" under page "pg", whose children are f, m, l; "tg" is a toggle, "sub" a child page.
// Only REQUESTS ("METHOD path") are served: those a run is expected to make.
void Script(FakeNotion& fake, const std::vector<std::string>& requests) {
  json::object m = WithId("m", "paragraph", "moving");
  m["parent"] = {{"type", "page_id"}, {"page_id", "pg"}};
  for (const auto& request : requests) {
    const std::string path = request.substr(request.find(' ') + 1);
    if (request == "GET /v1/blocks/m") fake.OnJson("GET", path, m);
    if (request == "GET /v1/blocks/pg/children")
      fake.On("GET", path, 200,
              ListReply({WithId("f", "paragraph", "first"), m, WithId("l", "paragraph", "last")}));
    if (request == "GET /v1/blocks/pg")
      fake.On("GET", path, 404,
              json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
    if (request == "GET /v1/blocks/tg") fake.OnJson("GET", path, WithId("tg", "toggle", "a toggle"));
    if (request == "GET /v1/blocks/sub")
      fake.OnJson("GET", path,
                  json::parse(R"({"object":"block","id":"sub","type":"child_page","child_page":{"title":"S"}})"));
    if (request == "PATCH /v1/blocks/m") fake.On("PATCH", path, 200, kMoved);
  }
}

TEST(BlockMove, PositionParentAndMessage) {
  struct Case {
    std::vector<std::string> flags;
    const char* body;
    const char* out;
    std::vector<std::string> requests;
  } cases[] = {
      {{"--after", "f"}, R"({"parent":{"page_id":"pg"},"after":"f"})", "✓ Block moved after f\n",
       {"GET /v1/blocks/m", "GET /v1/blocks/pg", "PATCH /v1/blocks/m"}},
      {{"--before", "l"}, R"({"parent":{"page_id":"pg"},"after":"m"})", "✓ Block moved after m\n",
       {"GET /v1/blocks/m", "GET /v1/blocks/pg/children", "GET /v1/blocks/pg", "PATCH /v1/blocks/m"}},
      {{"--before", "f"}, R"({"parent":{"page_id":"pg"}})", "✓ Block moved before f\n",
       {"GET /v1/blocks/m", "GET /v1/blocks/pg/children", "GET /v1/blocks/pg", "PATCH /v1/blocks/m"}},
      {{"--before", "zz"}, R"({"parent":{"page_id":"pg"}})", "✓ Block moved before zz\n",
       {"GET /v1/blocks/m", "GET /v1/blocks/pg/children", "GET /v1/blocks/pg", "PATCH /v1/blocks/m"}},
      {{"--parent", "tg"}, R"({"parent":{"block_id":"tg"}})", "✓ Block moved to tg\n",
       {"GET /v1/blocks/m", "GET /v1/blocks/tg", "PATCH /v1/blocks/m"}},
      {{"--parent", "sub"}, R"({"parent":{"page_id":"sub"}})", "✓ Block moved to sub\n",
       {"GET /v1/blocks/m", "GET /v1/blocks/sub", "PATCH /v1/blocks/m"}},
      {{"--parent", "tg", "--after", "x"}, R"({"parent":{"block_id":"tg"},"after":"x"})",
       "✓ Block moved after x\n", {"GET /v1/blocks/m", "GET /v1/blocks/tg", "PATCH /v1/blocks/m"}},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    Script(fake, c.requests);
    std::vector<std::string> args{"block", "move", "m"};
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
      {{"--after", "a", "--before", "b"}, "Error: cannot specify both --after and --before\n", 0},
      {{"--after", "a"}, "Error: could not determine parent block/page\n", 1},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    if (c.requests > 0)
      fake.OnJson("GET", "/v1/blocks/r",
                  json::parse(R"({"object":"block","id":"r","type":"paragraph",
                                 "parent":{"type":"database_id","database_id":"db"}})"));
    std::vector<std::string> args{"block", "move", "r"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(fake.Requests().size(), c.requests);
  }
}

TEST(BlockMove, JsonModePrintsTheReply) {
  FakeNotion fake;
  Script(fake, {"GET /v1/blocks/m", "GET /v1/blocks/pg", "PATCH /v1/blocks/m"});
  auto r = RunCli(fake, {"block", "move", "m", "--after", "f", "--format", "json"});
  EXPECT_EQ(json::parse(r.out), json::parse(kMoved));
}

}  // namespace
}  // namespace quillet::commands
