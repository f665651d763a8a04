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

TEST(CommentGet, JsonModeAndAnIdThatCannotLeaveItsSegment) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/comments/a%2F..%3Fx", "comment.json");
  auto r = RunCli(fake, {"comment", "get", "a/..?x", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("comment.json")) + "\n");
}

TEST(CommentGet, Failures) {
  FakeNotion fake;
  fake.On("GET", "/v1/comments/missing", 404,
          boost::json::serialize(FixtureJson("errors.json").at("object_not_found")));
  fake.On("GET", "/v1/comments/array", 200, "[]");
  auto missing = RunCli(fake, {"comment", "get", "missing"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("Error: get comment: object_not_found: ", 0), 0u) << missing.err;
  // An undecodable comment is reported without a prefix of this command's own.
  auto array = RunCli(fake, {"comment", "get", "array"});
  EXPECT_EQ(array.status, 1);
  EXPECT_EQ(array.err.rfind("Error: get comment", 0), std::string::npos) << array.err;
  EXPECT_EQ(array.out, "");
}

}  // namespace
}  // namespace quillet
