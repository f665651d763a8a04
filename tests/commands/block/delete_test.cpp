#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;

constexpr const char* kDeletedA = R"({"object":"block","id":"a","archived":true})";

void Script(FakeNotion& fake) {
  const std::string missing =
      json::serialize(testing::FixtureJson("errors.json").at("object_not_found"));
  fake.On("DELETE", "/v1/blocks/a", 200, kDeletedA);
  fake.On("DELETE", "/v1/blocks/b", 404, missing);
  fake.On("DELETE", "/v1/blocks/c", 200, R"({"object":"block","id":"c","archived":true})");
}

TEST(BlockDelete, EveryIdTriedAndFailuresCounted) {
  FakeNotion fake;
  Script(fake);
  auto r = RunCli(fake, {"block", "delete", "a", "b", "c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "✓ 2 block(s) deleted\n");
  EXPECT_EQ(r.err.rfind("✗ Failed to delete b: object_not_found: Could not find page", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("\nError: 1 of 3 blocks could not be deleted\n"), std::string::npos) << r.err;
  std::vector<std::string> paths;
  for (const auto& q : fake.Requests()) paths.push_back(q.method + " " + q.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"DELETE /v1/blocks/a", "DELETE /v1/blocks/b",
                                             "DELETE /v1/blocks/c"}));

  FakeNotion again;
  Script(again);
  auto j = RunCli(again, {"block", "delete", "a", "b", "--format", "json"});
  EXPECT_EQ(j.out, "");
  EXPECT_EQ(j.status, 1);

  again.On("DELETE", "/v1/blocks/a", 200, kDeletedA);
  auto ok = RunCli(again, {"block", "delete", "a", "c"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "✓ 2 block(s) deleted\n");
  EXPECT_EQ(ok.err, "");
}

TEST(BlockDelete, IdsAreEscapedIntoThePath) {
  FakeNotion fake;
  fake.On("DELETE", "/v1/blocks/..%2Fpages%2Fx", 200, "{}");
  auto r = RunCli(fake, {"block", "delete", "../pages/x"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Requests()[0].target, "/v1/blocks/..%2Fpages%2Fx");
}

}  // namespace
}  // namespace quillet::commands
