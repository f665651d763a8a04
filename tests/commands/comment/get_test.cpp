// comment get: the ID as typed, the whole timestamp, both output modes.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet {
namespace {

using testing::FakeNotion;
using testing::FixtureJson;
using testing::RunCli;

TEST(CommentGet, ShowsTextIdAndWholeCreatedTime) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/comments/6549c577aae548c2bc28f20c1bd08d09", "comment.json");
  auto r = RunCli(fake, {"comment", "get", "6549c577aae548c2bc28f20c1bd08d09"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Comment:        Launch moved to the 29th — @Ada Park, please check the rollout plan.\n"
            "ID:             6549c577-aae5-48c2-bc28-f20c1bd08d09\n"
            "Created:        2024-03-05T10:21:00.000Z\n");
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Requests()[0].target, "/v1/comments/6549c577aae548c2bc28f20c1bd08d09");
}

// JSON mode prints the comment whole; an argument that would leave its path segment is no
// ID and is refused before any request.
TEST(CommentGet, JsonModeAndAnArgumentThatIsNoId) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/comments/6549c577aae548c2bc28f20c1bd08d09", "comment.json");
  auto r = RunCli(fake, {"comment", "get", "6549c577aae548c2bc28f20c1bd08d09", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("comment.json")) + "\n");
  auto bad = RunCli(fake, {"comment", "get", "a/..?x", "--format", "json"});
  EXPECT_EQ(bad.err, "Error: not a Notion ID: \"a/..?x\"\n");
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST(CommentGet, Failures) {
  FakeNotion fake;
  fake.On("GET", "/v1/comments/ea21841da70e6405af19fabc4ff8bdd9", 404,
          boost::json::serialize(FixtureJson("errors.json").at("object_not_found")));
  fake.On("GET", "/v1/comments/f1f713c9e000f5d3f280adbd124df4f5", 200, "[]");
  auto missing = RunCli(fake, {"comment", "get", "ea21841da70e6405af19fabc4ff8bdd9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("Error: get comment: object_not_found: ", 0), 0u) << missing.err;
  // An undecodable comment is reported without a prefix of this command's own.
  auto array = RunCli(fake, {"comment", "get", "f1f713c9e000f5d3f280adbd124df4f5"});
  EXPECT_EQ(array.status, 1);
  EXPECT_EQ(array.err.rfind("Error: get comment", 0), std::string::npos) << array.err;
  EXPECT_EQ(array.out, "");
}

}  // namespace
}  // namespace quillet
